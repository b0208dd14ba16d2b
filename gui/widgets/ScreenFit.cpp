/*
 * Works out window rectangles from the work area of a screen, and keeps dialogs within it.
 * WorkArea picks the screen, FittedWindowRect bounds and centres a size, and WindowRectOn takes
 * the frame allowance off first. KeepDialogsOnScreen installs one application-wide event filter
 * that refits each dialog as it is shown.
 */
#include "gui/widgets/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace torvex {

namespace {

// Watches every dialog's first showing and each later one.
class CDialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Show && pWatched->isWidgetType())
            if (auto* pDialog = qobject_cast<QDialog*>(pWatched)) Fit(pDialog);
        // The Show event is never consumed; the dialog still receives it.
        return false;
    }

private:
    static void Fit(QDialog* pDialog) {
        // Where the dialog's inside may lie once the window system has framed it.
        const int nBorder = kWindowFrame.width() / 2;
        const QRect inside =
            WorkArea(pDialog).adjusted(nBorder, kWindowFrame.height() - nBorder, -nBorder, -nBorder);
        QRect rect = pDialog->geometry();
        // An empty inside (no screen found) leaves the dialog as it is.
        if (inside.isEmpty() || inside.contains(rect)) return;
        // The minimum size wins over the area, so a dialog that cannot shrink enough may still
        // overhang.
        rect.setSize(rect.size().boundedTo(inside.size()).expandedTo(pDialog->minimumSize()));
        // Over the middle of its parent window, as Qt places it, then onto the area.
        const QWidget* pParent = pDialog->parentWidget() ? pDialog->parentWidget()->window() : nullptr;
        rect.moveCenter(pParent ? pParent->geometry().center() : inside.center());
        // Clamps so the right edge stays inside; when the dialog is wider than the inside, the
        // left edge wins.
        rect.moveLeft(std::max(inside.left(), std::min(rect.left(), inside.right() + 1 - rect.width())));
        rect.moveTop(std::max(inside.top(), std::min(rect.top(), inside.bottom() + 1 - rect.height())));
        pDialog->setGeometry(rect);
    }
};

} // namespace

QRect WorkArea(const QWidget* pWindow) {
    const QScreen* pScreen = nullptr;
    if (pWindow && pWindow->parentWidget()) pScreen = pWindow->parentWidget()->window()->screen();
    if (!pScreen && pWindow) pScreen = pWindow->screen();
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    // No screen at all gives an empty rectangle.
    return pScreen ? pScreen->availableGeometry() : QRect();
}

QRect FittedWindowRect(const QRect& available, const QSize& preferred) {
    // A preferred size smaller than the area is kept, never enlarged.
    QRect rect(QPoint(0, 0), preferred.boundedTo(available.size()));
    rect.moveCenter(available.center());
    return rect;
}

QRect WindowRectOn(const QWidget* pWindow, const QSize& preferred) {
    return FittedWindowRect(WorkArea(pWindow).adjusted(0, 0, -kWindowFrame.width(), -kWindowFrame.height()),
                            preferred);
}

void KeepDialogsOnScreen() {
    // One for the application, gone with it.
    static QPointer<CDialogFitter> s_pFitter;
    // The QPointer empties when the application deletes the filter, so a later application would
    // get a new one; without an application nothing is installed.
    if (s_pFitter || !qApp) return;
    s_pFitter = new CDialogFitter(qApp);
    qApp->installEventFilter(s_pFitter);
}

} // namespace torvex
