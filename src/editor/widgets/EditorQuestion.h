#pragma once

#include <QString>

#include <functional>

class QWidget;

// The editor's yes/no questions: a modal message box centred on a window. Tests answer in its place.
class EditorQuestion
{
public:
    // 1 the default button, 2 the other button, 0 the box was closed.
    using Asker = std::function<int(const QString &message, const QString &defaultButton, const QString &otherButton)>;

    static int ask(const QString &message, const QString &defaultButton, const QString &otherButton, QWidget *centreOn);
    // Replaces the box (tests); an empty function brings it back.
    static void setAsker(Asker asker);
};
