#pragma once
// The benchmark's groups of cases (each runs the cases whose name contains `filter`) and what they share.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <string>

namespace morvanes::bench {

inline bool Selected(const std::string& name, const char* filter) { return name.find(filter) != std::string::npos; }

// A sink the optimiser cannot see through.
inline volatile std::uint32_t g_sink;

// The window's control with that role ("start", "Level10", the name of a field's value as "RealMin").
template <class Control>
Control* ByRole(const QWidget& window, const char* role)
{
    for (Control* control : window.findChildren<Control*>())
        if (control->property("role").toString() == QLatin1String(role))
            return control;
    qFatal("no control with the role %s in %s", role, qPrintable(window.windowTitle()));
}

// Puts `text` into the window's field with that role and presses Enter in it, as the user commits a value.
inline void Commit(QWidget& window, const char* role, const QString& text)
{
    auto* box = ByRole<QLineEdit>(window, role);
    box->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &enter);
}

void RunSurfaceCases(const char* filter);
void RunPlaneCases(const char* filter);
void RunSubdivisionCases(const char* filter);
void RunDeepCases(const char* filter);
// The wheel walk into the seahorse valley with Automatic passes (a report of counts and times).
void RunWalkCases(const char* filter);
// Only where Qt's test module is found (the random user sends its keys and clicks through it).
void RunMemoryCases(const char* filter);

} // namespace morvanes::bench
