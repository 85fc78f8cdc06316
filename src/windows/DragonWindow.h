#pragma once
// Form8, "Dragon Curve": the dragon curve of a typed level, drawn as one path, and the time the
// drawing took.

#include "core/subdivision/DragonCurve.h"
#include "core/text/Clock.h"
#include "ui/FigureWindow.h"
#include "ui/ParamField.h"
#include "ui/TimingPanel.h"

namespace morvanes {

class DragonWindow final : public FigureWindow {
    Q_OBJECT

public:
    // `clock` gives the start and finish readings of a drawing; it must outlive the window.
    DragonWindow(std::function<void()> showMenu, const Clock& clock);

    // The level last committed with Enter in Text1 (0 before that); "clear" keeps it.
    double Level() const { return params_.Level; }

    void Start() override;
    void Clear() override;

protected:
    NamedValues StoredValues() const override;

private:
    const Clock& clock_;
    DragonCurve dragon_;
    DragonParams params_;
    ParamField* levelField_ = nullptr;
    TimingPanel timing_;
};

} // namespace morvanes
