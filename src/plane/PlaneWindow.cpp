/*
 * Builds one of three complex-plane windows from the Layout chosen for its PlaneKind, and runs its
 * scans. The constructor places the picture, the title, the four range fields and, on Form5, the
 * two A fields. It then places the timing panel's row and the three buttons, and sets the Enter
 * chain and tab order. Each ParamField is bound to a member (a range_ bound, aReal_ or aImag_),
 * which Scan reads. Start brackets Scan between two clock readings and hands the times to the
 * panel; Clear hides them, clears the picture and empties the fields.
 */
#include "plane/PlaneWindow.h"

#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Twips.h"
#include "plane/PointRules.h"
#include "plane/ScanPlane.h"

namespace morvanes {

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// What sets the three windows apart besides their point rule. Form2 and Form4 share one set of
// range-field positions; Form5 packs its fields tighter to make room for A.
struct Layout {
    const char* name;
    QString caption;
    TwipsBox client;
    QString title;
    TwipsBox titleBox;
    bool withConstant; // Form5: smaller range fields and the A fields
    int panelTop;      // Label7 / Text6 row of the timing panel
    TwipsBox busyBox;  // Label10
    int buttonsTop;    // "start"; "clear" and "menu" follow 600 and 1200 twips below
};

// PlaneKind::Julia breaks out of the switch and takes the Form5 layout at the end. That layout is
// also what any value outside the enum gets, so every path returns a layout.
Layout LayoutOf(PlaneKind kind)
{
    switch (kind) {
    case PlaneKind::Mandelbrot:
        return {"Form2", QStringLiteral("Mandelbrot Set"), {1290, 345, 8295, 7050}, QStringLiteral("Mandelbrot  Set"),
                {120, 0, 6135, 615}, false, 3600, {6480, 3600, 1575, 375}, 5160};
    case PlaneKind::Newton:
        return {"Form4", QStringLiteral("Julia Set"), {1470, 525, 8295, 7050}, QStringLiteral("Julia  Set"),
                {0, 0, 6135, 615}, false, 3600, {6600, 3600, 1575, 375}, 5160};
    case PlaneKind::Julia:
        break;
    }
    return {"Form5", QStringLiteral("Complex Numbers"), {1650, 690, 8295, 7050}, QStringLiteral("Complex  Numbers"),
            {120, 0, 6135, 735}, true, 3720, {6600, 3720, 1575, 375}, 5280};
}

} // namespace

// LayoutOf runs twice, once here for the panel's row and once in the body. panel_ is the last
// member declared, so all the others are already initialised when it is built.
PlaneWindow::PlaneWindow(PlaneKind kind, std::function<void()> showMenu, const Clock& clock)
    : kind_(kind), showMenu_(std::move(showMenu)), clock_(clock), panel_(TimingPanel::Full(this, LayoutOf(kind).panelTop))
{
    const Layout layout = LayoutOf(kind);
    SetUpWindow(this, layout.name, layout.caption, layout.client);

    picture_ = AddPicture(this, {120, 720, 6135, 6135}, DrawingSurface::Border::Sunken, PaletteColour(0));
    AddLabel(this, "Label1", layout.title, layout.titleBox, TitleFont(27.75), Qt::AlignCenter);

    ParamField* text1 = nullptr;
    ParamField* text2 = nullptr;
    ParamField* text3 = nullptr;
    ParamField* text4 = nullptr;
    // Both branches set all four field pointers, only at different positions and font sizes, so
    // fields_ never holds a null.
    if (!layout.withConstant) {
        const QFont fieldFont = JapaneseFont(14.25);
        AddLabel(this, "Label2", QStringLiteral("*** 実部 ***"), {6360, 600, 1815, 375}, JapaneseFont(14.25), Qt::AlignCenter);
        text1 = AddParamField(this, range_.RealMin, "Text1", {6720, 960, 1455, 375}, fieldFont);
        AddLabel(this, "Label4", QStringLiteral("～"), {6360, 1440, 375, 375}, JapaneseFont(15.75), Qt::AlignCenter);
        text2 = AddParamField(this, range_.RealMax, "Text2", {6720, 1440, 1455, 375}, fieldFont);
        AddLabel(this, "Label3", QStringLiteral("*** 虚部 ***"), {6360, 2040, 1815, 375}, JapaneseFont(14.25), Qt::AlignCenter);
        text3 = AddParamField(this, range_.ImagMin, "Text3", {6720, 2400, 1455, 375}, fieldFont);
        AddLabel(this, "Label5", QStringLiteral("～"), {6360, 2880, 375, 375}, JapaneseFont(15.75), kLeft);
        text4 = AddParamField(this, range_.ImagMax, "Text4", {6720, 2880, 1455, 375}, fieldFont);
    } else {
        const QFont fieldFont = JapaneseFont(11.25);
        QLabel* formula = AddLabel(this, "Label11", QStringLiteral("f(z)=z**2+A"), {6360, 120, 1815, 375}, JapaneseFont(14.25),
                                   Qt::AlignCenter, LabelBorder::FlatSingle);
        SetBackground(formula, QColor(192, 192, 192));
        AddLabel(this, "Label2", QStringLiteral("*** 実部 ***"), {6360, 600, 1815, 255}, JapaneseFont(12), Qt::AlignCenter);
        text1 = AddParamField(this, range_.RealMin, "Text1", {6840, 840, 1215, 330}, fieldFont);
        AddLabel(this, "Label4", QStringLiteral("～"), {6480, 1200, 375, 375}, JapaneseFont(15.75), Qt::AlignCenter);
        text2 = AddParamField(this, range_.RealMax, "Text2", {6840, 1200, 1215, 330}, fieldFont);
        AddLabel(this, "Label3", QStringLiteral("*** 虚部 ***"), {6360, 1680, 1815, 255}, JapaneseFont(12), Qt::AlignCenter);
        text3 = AddParamField(this, range_.ImagMin, "Text3", {6840, 1920, 1215, 330}, fieldFont);
        AddLabel(this, "Label5", QStringLiteral("～"), {6480, 2280, 375, 375}, JapaneseFont(15.75), kLeft);
        text4 = AddParamField(this, range_.ImagMax, "Text4", {6840, 2280, 1215, 330}, fieldFont);
    }
    // fields_ holds Text1 to Text4 in every window; Form5 then appends Text5 and Text8. Only the
    // Julia kind therefore has fields_[4] and fields_[5], which its tab order below uses.
    fields_ = {text1, text2, text3, text4};
    if (layout.withConstant) {
        const QFont fieldFont = JapaneseFont(11.25);
        AddLabel(this, "Label12", QStringLiteral("A ="), {6480, 2760, 615, 375}, JapaneseFont(15.75), kLeft);
        auto* text5 = AddParamField(this, aReal_, "Text5", {7080, 2760, 855, 315}, fieldFont);
        AddLabel(this, "Label13", QStringLiteral("+"), {6840, 3120, 255, 255}, JapaneseFont(14.25), kLeft);
        auto* text8 = AddParamField(this, aImag_, "Text8", {7080, 3120, 855, 315}, fieldFont);
        AddLabel(this, "Label14", QStringLiteral("i"), {8040, 3120, 255, 375}, JapaneseFont(14.25), kLeft);
        fields_.push_back(text5);
        fields_.push_back(text8);
    }
    // The Enter chain: each field hands the focus to the next; the last one keeps it.
    for (std::size_t i = 0; i + 1 < fields_.size(); ++i)
        fields_[i]->SetNextField(fields_[i + 1]);

    // Label10 ("描画中...") belongs to the window but nothing ever shows it.
    AddLabel(this, "Label10", QStringLiteral("描画中..."), layout.busyBox, JapaneseFont(18), Qt::AlignCenter)->hide();

    const QFont buttonFont = JapaneseFont(14.25);
    const int top = layout.buttonsTop;
    auto* start = AddButton(this, "Command1", QStringLiteral("start"), {6600, top, 1455, 375}, buttonFont);
    auto* clear = AddButton(this, "Command3", QStringLiteral("clear"), {6600, top + 600, 1455, 375}, buttonFont);
    auto* menu = AddButton(this, "Command2", QStringLiteral("menu"), {6600, top + 1200, 1455, 375}, buttonFont);

    // Tab order by increasing tab index; the focus starts on the lowest.
    QLineEdit* text6 = panel_.StartBox();
    QLineEdit* text7 = panel_.FinishBox();
    // The Mandelbrot window's order runs from clear backwards through the fields to the picture,
    // and its focus starts on clear. The other two start on the picture and end with clear, plus
    // the A fields on Form5.
    switch (kind) {
    case PlaneKind::Mandelbrot:
        SetTabOrder({clear, text7, text6, text4, text3, text2, text1, menu, start, picture_});
        clear->setFocus();
        break;
    case PlaneKind::Newton:
        SetTabOrder({picture_, start, menu, text1, text2, text3, text4, text6, text7, clear});
        picture_->setFocus();
        break;
    case PlaneKind::Julia:
        SetTabOrder({picture_, start, menu, text1, text2, text3, text4, text6, text7, clear, fields_[4], fields_[5]});
        picture_->setFocus();
        break;
    }

    connect(start, &QPushButton::clicked, this, &PlaneWindow::Start);
    connect(clear, &QPushButton::clicked, this, &PlaneWindow::Clear);
    // The lambda calls showMenu_ at click time. An empty std::function there would throw
    // std::bad_function_call.
    connect(menu, &QPushButton::clicked, this, [this] { showMenu_(); });
}

void PlaneWindow::Start()
{
    // The clock is read immediately before and after Scan, so the elapsed time covers the whole
    // scan, including clearing and scaling the picture.
    startTime_ = clock_.TimeOfDayNow();
    Scan();
    finishTime_ = clock_.TimeOfDayNow();
    elapsedTime_ = ElapsedTimeOfDay(startTime_, finishTime_);
    panel_.ShowTimes(startTime_, finishTime_, elapsedTime_);
}

// Clears and scales the picture, then plots every grid point the window's rule colours.
void PlaneWindow::Scan()
{
    // Each kind builds its rule afresh on every start; the Julia rule is built from aReal_ and
    // aImag_ as they are committed at that moment. A kind outside the enum scans nothing.
    switch (kind_) {
    case PlaneKind::Mandelbrot:
        ScanPlane(range_, MandelbrotPointRule{}, *picture_);
        return;
    case PlaneKind::Newton:
        ScanPlane(range_, NewtonPointRule{}, *picture_);
        return;
    case PlaneKind::Julia:
        ScanPlane(range_, JuliaPointRule{aReal_, aImag_}, *picture_);
        return;
    }
}

void PlaneWindow::Clear()
{
    // Only the panel's display is hidden: startTime_, finishTime_ and elapsedTime_ keep their
    // values, so the getters still report the last start.
    panel_.HideTimes();
    picture_->Clear();
    for (ParamField* field : fields_)
        field->clear();
}

} // namespace morvanes
