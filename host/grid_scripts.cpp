// The grid scripts: new video documents, graphic conversions and still preparations, each
// ending with the format's safe-area grid and the user's bug grid as guides.
#include <cstring>
#include <stdexcept>

#include "host/conform.h"
#include "host/guides.h"
#include "host/image_host.h"
#include "host/pixel_aspect.h"
#include "host/video_formats.h"

namespace host {

namespace {

// Decides in RunGridScript where the document comes from and how it is fitted. The two conversion
// kinds take the same path there; only a still preparation brings its own pixel aspect and a black
// canvas.
enum class Kind { NewDocument, Conversion, MultiLayerConversion, StillPreparation };

// One row of the script table. The registered handlers keep a reference to their row, so rows must
// live as long as the handlers do.
struct GridScript {
  const char* name;
  // The number the host registers the script under.
  int number;
  Kind kind;
  // The key for FindVideoFormat; a name it does not find stops registration with an exception.
  const char* format;
  bool area43;  // the 4:3 safe grid of an HD format
  // Still preparation: the video frame the still is, and the pixel aspect it was shot at.
  int frameWidth = 0, frameHeight = 0;
  // Read for still preparations only. The other kinds leave it at 1.0 and use the document's own
  // aspect or the format's.
  double frameAspect = 1.0;
};

constexpr Kind kNew = Kind::NewDocument;
constexpr Kind kOne = Kind::Conversion;
constexpr Kind kMulti = Kind::MultiLayerConversion;
constexpr Kind kStill = Kind::StillPreparation;

// These strings are lookup keys. The size and pixel aspect a script works with come from the
// VideoFormat found, and are not read out of the text here.
const char* const kD1Sq = "720 x 540 NTSC D1/DV";
const char* const kSmallD1 = "648 x 486 NTSC D1";
const char* const kDvWideSq = "864 x 480 NTSC DV Wide";
const char* const kPalSq = "768 x 576 PAL D1/DV";
const char* const kPalWideSq = "1024 x 576 PAL Wide";
const char* const kHd720 = "1280 x 720 HDTV 720P";
const char* const kHd1080 = "1920 x 1080 HDTV 1080i";
// The same size occurs both plain and wide, so width and height alone do not tell the formats
// apart.
const char* const kDv = "720 x 480 NTSC DV";
const char* const kDvWide = "720 x 480 NTSC DV Wide";
const char* const kD1 = "720 x 486 NTSC D1";
const char* const kPal = "720 x 576 PAL D1/DV";
const char* const kPalWide = "720 x 576 PAL D1/DV Wide";
const char* const kHd720Nsp = "960 x 720 DVCPRO HD 720p";
const char* const kHd1080Nsp = "1440 x 1080 DVCPRO HD 1080i";

// Rows with five values leave the still fields at their defaults. As an example, hd3vidstill (319)
// fits the front document to the 1280 x 720 format, telling ConformDocument that the still's
// pixels have the DVCPRO HD aspect, while hd1vidstill (215) has the same target but square pixels.
const GridScript kGridScripts[] = {
    // New documents.
    {"d1spsg", 186, kNew, kD1Sq, false},
    {"d1smsg", 253, kNew, kSmallD1, false},
    {"dvwspsg", 191, kNew, kDvWideSq, false},
    {"palspsg", 189, kNew, kPalSq, false},
    {"palwspsg", 192, kNew, kPalWideSq, false},
    {"hdasg", 182, kNew, kHd720, false},
    {"hdasdsg", 260, kNew, kHd720, true},
    {"hdbsg", 184, kNew, kHd1080, false},
    {"hdbsdsg", 261, kNew, kHd1080, true},
    {"dvsg", 188, kNew, kDv, false},
    {"dvwsg", 183, kNew, kDvWide, false},
    {"d1sg", 185, kNew, kD1, false},
    {"palsg", 190, kNew, kPal, false},
    {"palwsg", 187, kNew, kPalWide, false},
    {"hdanspsg", 286, kNew, kHd720Nsp, false},
    {"hdanspsdsg", 288, kNew, kHd720Nsp, true},
    {"hdbnspsg", 287, kNew, kHd1080Nsp, false},
    {"hdbnspsdsg", 289, kNew, kHd1080Nsp, true},
    // Conversions of a document of one layer.
    {"graphicd1sp", 200, kOne, kD1Sq, false},
    {"graphicd1smsp", 251, kOne, kSmallD1, false},
    {"graphicdvwsp", 193, kOne, kDvWideSq, false},
    {"graphicpalsp", 199, kOne, kPalSq, false},
    {"graphicpalwsp", 208, kOne, kPalWideSq, false},
    {"graphichd1", 212, kOne, kHd720, false},
    {"graphichd1sd", 256, kOne, kHd720, true},
    {"graphichd2", 211, kOne, kHd1080, false},
    {"graphichd2sd", 258, kOne, kHd1080, true},
    {"graphicdvnsp", 210, kOne, kDv, false},
    {"graphicdvwnsp", 204, kOne, kDvWide, false},
    {"graphicd1nsp", 205, kOne, kD1, false},
    {"graphicpalnsp", 202, kOne, kPal, false},
    {"graphicpalwnsp", 201, kOne, kPalWide, false},
    {"graphichd1nsp", 310, kOne, kHd720Nsp, false},
    {"graphichd1nspsd", 313, kOne, kHd720Nsp, true},
    {"graphichd2nsp", 311, kOne, kHd1080Nsp, false},
    {"graphichd2nspsd", 312, kOne, kHd1080Nsp, true},
    // Conversions of a document of more than one layer (square formats only).
    {"graphicd1sp2", 196, kMulti, kD1Sq, false},
    {"graphicd1smsp2", 252, kMulti, kSmallD1, false},
    {"graphicdvwsp2", 206, kMulti, kDvWideSq, false},
    {"graphicpalsp2", 195, kMulti, kPalSq, false},
    {"graphicpalwsp2", 197, kMulti, kPalWideSq, false},
    {"graphichd12", 194, kMulti, kHd720, false},
    {"graphichd1sd2", 257, kMulti, kHd720, true},
    {"graphichd22", 203, kMulti, kHd1080, false},
    // Still preparations, by the frame the still is.
    {"d1spvidstill", 219, kStill, kD1Sq, false, 720, 486, aspect::kNtsc},
    {"dvspvidstill", 224, kStill, kD1Sq, false, 720, 480, aspect::kNtsc},
    {"d1smvidstill", 254, kStill, kSmallD1, false, 720, 486, aspect::kNtsc},
    {"dvspwvidstill", 225, kStill, kDvWideSq, false, 720, 480, aspect::kNtscWide},
    {"palspvidstill", 217, kStill, kPalSq, false, 720, 576, aspect::kPal},
    {"palspwvidstill", 226, kStill, kPalWideSq, false, 720, 576, aspect::kPalWide},
    {"hd1vidstill", 215, kStill, kHd720, false, 1280, 720, aspect::kSquare},
    {"hd1sdvidstill", 262, kStill, kHd720, true, 1280, 720, aspect::kSquare},
    {"hd3vidstill", 319, kStill, kHd720, false, 960, 720, aspect::kDvcproHd},
    {"hd3sdvidstill", 318, kStill, kHd720, true, 960, 720, aspect::kDvcproHd},
    {"hd2vidstill", 223, kStill, kHd1080, false, 1920, 1080, aspect::kSquare},
    {"hd2sdvidstill", 263, kStill, kHd1080, true, 1920, 1080, aspect::kSquare},
    {"hd4vidstill", 321, kStill, kHd1080, false, 1440, 1080, aspect::kDvcproHd},
    {"hd4sdvidstill", 320, kStill, kHd1080, true, 1440, 1080, aspect::kDvcproHd},
    {"dvvidstill", 222, kStill, kDv, false, 720, 480, aspect::kNtsc},
    {"dvwvidstill", 214, kStill, kDvWide, false, 720, 480, aspect::kNtscWide},
    {"d1vidstill", 216, kStill, kD1, false, 720, 486, aspect::kNtsc},
    {"palvidstill", 218, kStill, kPal, false, 720, 576, aspect::kPal},
    {"palwvidstill", 221, kStill, kPalWide, false, 720, 576, aspect::kPalWide},
    {"hd1nspvidstill", 314, kStill, kHd720Nsp, false, 960, 720, aspect::kDvcproHd},
    {"hd1nspsdvidstill", 316, kStill, kHd720Nsp, true, 960, 720, aspect::kDvcproHd},
    {"hd2nspvidstill", 317, kStill, kHd1080Nsp, false, 1440, 1080, aspect::kDvcproHd},
    {"hd2nspsdvidstill", 315, kStill, kHd1080Nsp, true, 1440, 1080, aspect::kDvcproHd},
};

// A graphic's free canvas is white, as a new document is; a video frame's is black.
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

// Settles the document first, by making a new one or conforming the front one, and then lays the
// guides over it. The format fixes the size in both cases, so the guides can be computed from the
// format alone. The result is an empty string on each path, as the script's effect is on the
// document.
std::string RunGridScript(ImageHost& host, const GridScript& script, const VideoFormat& format,
                          const platform::ScriptRun& run) {
  // Read before a document is made or changed.
  const GridSettings settings = GridSettings::FromRun(run);
  Document* doc = nullptr;
  if (script.kind == Kind::NewDocument) {
    doc = &host.NewDocument(format.width, format.height, format.pixelAspect);
  } else {
    doc = host.Front();
    // With no document open the script does nothing and raises no error.
    if (!doc) return {};
    const bool still = script.kind == Kind::StillPreparation;
    // A still is taken to have the aspect in its table row, whatever the document claims, whereas
    // a graphic is trusted to state its own. So d1spvidstill passes the NTSC aspect even for a
    // document marked square, and graphicd1sp passes the document's value.
    ConformDocument(*doc, format.width, format.height, format.pixelAspect,
                    still ? script.frameAspect : doc->pixelAspect, still ? kBlack : kWhite);
    // Set for a converted document even if it already had the format's size, since its guides are
    // replaced below in any case.
    doc->modified = true;
  }
  // Assigning replaces the guides the document had, so running a script again does not pile up a
  // second grid. The 4:3 area needs both the row's flag and an HD format: hdasdsg asks for it,
  // hdasg does not.
  doc->guides = GridGuides(format.width, format.height, format.pixelAspect,
                           script.area43 && format.hd, settings);
  return {};
}

}  // namespace

// Looks up each format once, at registration, so a wrong name in the table shows up here and not
// when a user runs the script. Rows ahead of the bad one are already registered when it throws.
void RegisterGridScripts(ImageHost& host) {
  // Must stay a reference: a copy would end with each pass of the loop and leave the handler below
  // pointing at a dead row.
  for (const GridScript& script : kGridScripts) {
    const VideoFormat* format = FindVideoFormat(script.format);
    if (!format) throw std::logic_error(std::string("no video format ") + script.format);
    // The row is captured by reference, which holds because the table is static. The format is
    // captured as a pointer, so what FindVideoFormat returns has to stay in place for as long as
    // the handler can be called.
    host.Register(script.number, [&script, format](ImageHost& h, const platform::ScriptRun& run) {
      return RunGridScript(h, script, *format, run);
    });
  }
}

}  // namespace host
