#pragma once
#include <array>
#include <string>
#include <vector>

// One row of the title list: five text values, columns 1 to 5, each meant for the text layer
// chosen on the layer button above its column.
using TitleRow = std::array<std::string, 5>;
using TitleRows = std::vector<TitleRow>;

// The most rows the title list holds. A row of the list window costs over a kilobyte however
// short its values, so a list file of millions of tiny rows would take gigabytes; 50,000 rows
// take some 60 MB and are read in under a second. A list file of 50,000 rows of the longest
// values is 64,000,000 bytes, within what the program reads of a file.
inline constexpr size_t kMaxTitleRows = 50000;
