// Facts about the device: its language (from the environment, overridable).
#pragma once
#include <string>

namespace eng::device {

// ISO 639-1 code in lower case ("ja", "en", "zh", …), from an override or LANGUAGE/LC_ALL/LC_MESSAGES/LANG;
// "en" when none is set.
std::string languageCode();
void setLanguageOverride(const std::string& code);  // empty clears

}  // namespace eng::device
