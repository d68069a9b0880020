#pragma once

#include <string>
#include <vector>

namespace zorvan {

using TTexts = std::vector<std::string>;

/// Creates the product folder and both databases, as the installation does.
void Install();

/// Runs SQL on the games database as another program would, and returns the rows with "|" between the values.
TTexts Sql(const std::string& text);

}  // namespace zorvan
