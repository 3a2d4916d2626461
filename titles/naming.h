#pragma once
// The names of the files a build writes: one main file per row and, with separate alpha
// files, an alpha file beside it.
#include <string>

namespace titles {

// The extension of the built files for the file type's text (letter case ignored): ".tga",
// ".pct", ".psd", ".bmp", and ".tif" for both TIFF types and any other text.
std::string BuildExtension(const std::string& fileTypeText);

// The file stem a first value gives: without control characters (line ends included), ":" and
// "/", then cut to its first 15 characters. Empty when nothing is left.
std::string ValueStem(const std::string& firstValue);

// The sequence stem of row `row` (counted from 0): the document's name without its image
// extension, "-", and the row's number with at least three digits ("Promo-007").
std::string SequenceStem(const std::string& docname, int row);

struct NamingOptions {
  std::string folder;   // the save folder, with its final "/" or without it
  std::string docname;  // the template's name
  std::string extension;
  bool sequenceNames = false;
  bool separateAlpha = false;
};

struct RowFileNames {
  std::string main;
  std::string alpha;  // empty unless separate alpha files are written
};

// The full paths of row `row`'s files. A first value that leaves no stem names its row by the
// sequence instead, so no file is named by its extension alone.
RowFileNames RowNames(const NamingOptions& options, int row, const std::string& firstValue);

}  // namespace titles
