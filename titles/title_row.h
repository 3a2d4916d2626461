#pragma once
#include <array>
#include <string>
#include <vector>

// One row of the title list: five text values, columns 1 to 5, each meant for the text layer
// chosen on the layer button above its column.
using TitleRow = std::array<std::string, 5>;
using TitleRows = std::vector<TitleRow>;
