#pragma once

#include <QString>
#include <functional>

namespace torvex {

class COperatorDialog;

// Hands a file or a folder to the desktop's program for it. fnFailed runs,
// now or a moment later, when nothing on this machine opened it: on a desktop
// Qt counts a file as opened once xdg-open has started, whatever becomes of
// it, so xdg-open is started here and its answer awaited.
void OpenOnDesktop(const QString& strPath, std::function<void()> fnFailed);

// The same through a given opener program (xdg-open's part above): fnFailed
// runs when it cannot start, fails or ends with another code than 0.
void OpenWith(const QString& strOpener, const QString& strPath, std::function<void()> fnFailed);

// Opens a file; where nothing can, tells the operator strNotOpened (which
// names the file) and offers to open its folder.
void OpenOrShowWhere(const QString& strPath, const QString& strNotOpened, COperatorDialog& dialog);

} // namespace torvex
