#pragma once

#include "ObserverToken.h"

#include <QColor>
#include <functional>

class QLineEdit;

// Shared by the skinned fields: a transparent field base with a given text colour (an invalid colour
// keeps the platform's), and re-applying it whenever the theme changes.
namespace TextFieldColours {

void apply(QLineEdit &field, const QColor &text);
// Calls refresh on every theme change for as long as the token lives.
[[nodiscard]] ObserverToken onThemeChange(std::function<void()> refresh);

} // namespace TextFieldColours
