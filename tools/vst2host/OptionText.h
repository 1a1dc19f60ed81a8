#pragma once

#include <string>
#include <vector>

// The numbers and lists that options and editor scripts are written in, read strictly: a value
// with anything after its number is malformed.

// The fields between separators, in order: "a,,b" gives "a", "" and "b"; "" one empty field.
std::vector<std::string> splitFields (const std::string& text, char separator);

bool toLong (const std::string& text, long long& value);
// A finite number.
bool toDouble (const std::string& text, double& value);
bool toInt (const std::string& text, int& value, long long lowest, long long highest);

// "F1,F2,...": exactly count fractions of a width or height, each from 0 to 1.
bool parseFractions (const std::string& text, size_t count, std::vector<double>& fractions);
