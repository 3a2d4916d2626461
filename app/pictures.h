#pragma once
#include "platform/picture.h"

// The program's own pictures, each read from the resources by its number on first use and kept
// for the rest of the run. A picture that cannot be read gives no picture, and is asked for
// again on the next call.
namespace pictures {
platform::PicturePtr ff();              // 168: the deck's fast-forward button
platform::PicturePtr play();            // 169
platform::PicturePtr stop();            // 170
platform::PicturePtr rewind();          // 171
platform::PicturePtr miniheaderover();  // 173: the mini palette's header under the pointer
platform::PicturePtr miniheader();      // 174: the mini palette's header
platform::PicturePtr QDL();             // 175: the maker's logo
platform::PicturePtr banner();          // 176: the banner of the About and update windows
// Drops every cached picture, in the order above (at the end of the program).
void ReleaseAll();
}  // namespace pictures
