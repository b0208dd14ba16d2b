// Colours and focus that read in any desktop theme and for keyboard users.
#include "gui/run/ExecDlg.h"
#include "gui/widgets/ReportList.h"
#include "gui/widgets/ThemeColours.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace torvex {

namespace {

// Dark backgrounds with light text, so the dark case is really dark; roles not set here keep the
// defaults of a plain QPalette.
QPalette DarkPalette() {
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(45, 45, 48));
    pal.setColor(QPalette::WindowText, QColor(230, 230, 230));
    pal.setColor(QPalette::Base, QColor(30, 30, 32));
    pal.setColor(QPalette::Text, QColor(230, 230, 230));
    pal.setColor(QPalette::Button, QColor(55, 55, 58));
    pal.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return pal;
}

} // namespace

// The table gets its palette before SetUpReportList, so that call sees the theme. The selection
// pair is read back from the table after setup, while the warning colour is checked against the
// case's own Window colour. 4.5 is the WCAG contrast ratio for normal text.
TEST(ThemeColours, SelectedRowsAndWarningsReadOnLightAndDarkThemes) {
    const QPalette light = QApplication::palette();
    // Without a light default palette both cases would test a dark theme.
    ASSERT_FALSE(IsDarkPalette(light));
    struct Case {
        const char* name;
        QPalette pal;
    } cases[] = {{"light", light}, {"dark", DarkPalette()}};
    for (const Case& c : cases) {
        QTableView table;
        table.setPalette(c.pal);
        SetUpReportList(&table);
        const QPalette set = table.palette();
        EXPECT_GE(ContrastRatio(set.color(QPalette::Active, QPalette::Highlight),
                                set.color(QPalette::Active, QPalette::HighlightedText)),
                  4.5)
            << c.name;
        EXPECT_GE(ContrastRatio(WarningTextColour(c.pal), c.pal.color(QPalette::Window)), 4.5) << c.name;
    }
    // The light theme keeps the program's own selection colour.
    QTableView table;
    // A table left with the application palette, which the assertion above showed to be light.
    SetUpReportList(&table);
    EXPECT_EQ(table.palette().color(QPalette::Highlight), QColor(200, 200, 255));
}

// A control that takes the keyboard focus shows it: its picture changes.
TEST(ThemeFocus, TheRunPanelsControlsShowTheKeyboardFocus) {
    // A second focusable control, so focus can be taken from each control before its unfocused
    // picture is grabbed.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* panel = new CExecDlg(&window);
    layout->addWidget(other);
    layout->addWidget(panel);
    window.resize(900, 200);
    window.show();
    window.activateWindow();
    // A window that is not active gives no widget the focus, so hasFocus would fail for every
    // control.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Disabled buttons cannot take the focus, so both are enabled first.
    panel->SetStartEnabled(true);
    panel->SetStopEnabled(true);
    for (QWidget* control :
         {static_cast<QWidget*>(panel->StartButton()), static_cast<QWidget*>(panel->StopButton()),
          static_cast<QWidget*>(panel->LineSwitch())}) {
        other->setFocus();
        QApplication::processEvents();
        // processEvents lets the repaint after the focus change run before the grab, so the
        // picture matches the current focus.
        const QImage unfocused = control->grab().toImage();
        // The tab reason is the keyboard case; some styles draw the focus frame only for keyboard
        // focus.
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus()) << control->accessibleName().toStdString();
        EXPECT_TRUE(control->grab().toImage() != unfocused) << control->accessibleName().toStdString();
    }
}

} // namespace torvex
