/*
 * Carries out the operator dialogue on the console. Messages, and questions answered without
 * asking, go out as single lines through Print, which calls the optional before and after
 * callbacks around each line and writes it to stdout or stderr. A question that must really be
 * answered is prompted on stderr, and one line is read from standard input byte by byte. The stop
 * descriptor is watched at the same time, so Ctrl+C cancels the question. Only y, yes or ok, in
 * any case, count as consent. The file choosers always return an empty string.
 */
#include "cli/ConsoleDialog.h"

#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace torvex {

namespace {
// Messages keep their line breaks as " / " so each stays one line of output.
QString OneLine(const QString& s) {
    // "a\nb" becomes "a / b".
    return QString(s).replace('\n', " / ");
}
} // namespace

void CConsoleDialog::Print(const QString& strLine) {
    if (m_fnBefore) m_fnBefore();
    if (m_bToStderr)
        Err(strLine + "\n");
    else
        Out(strLine + "\n");
    if (m_fnAfter) m_fnAfter();
}

void CConsoleDialog::Message(const QString& strText) {
    m_messages << strText;
    Print("message: " + OneLine(strText));
}

bool CConsoleDialog::Ask(const QString& strText, const QString& strChoices) {
    if (m_bYes) {
        Print("question: " + OneLine(strText) + " -> OK");
        return true;
    }
    if (m_fnBefore) m_fnBefore();
    // The prompt goes to stderr with no line end, so the answer is typed on the same line and
    // stdout carries only data.
    Err("question: " + OneLine(strText) + " " + strChoices + " ");
    const QString answer = ReadAnswer().trimmed().toLower();
    if (m_fnAfter) m_fnAfter();
    return answer == "y" || answer == "yes" || answer == "ok";
}

QString CConsoleDialog::ReadAnswer() {
    // Byte by byte, so nothing after the line is taken from standard input,
    // and never past a stop signal (which stays for the event loop).
    QByteArray line;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {m_nInterruptFd, POLLIN, 0}};
        // A timeout of -1 blocks until input arrives. Without a stop descriptor, only stdin is
        // polled.
        const int nReady = poll(fds, m_nInterruptFd >= 0 ? 2 : 1, -1);
        if (nReady < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The stop descriptor is checked before stdin, so a stop wins even when both are ready.
        // The empty answer is then a refusal.
        if (m_nInterruptFd >= 0 && (fds[1].revents & POLLIN)) {
            Err("\n");
            return QString();
        }
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input and read errors end the line as well. The newline itself is not kept, and a
        // trailing \r is trimmed by Ask.
        if (n <= 0 || c == '\n') break;
        line.append(c);
    }
    return QString::fromLocal8Bit(line);
}

bool CConsoleDialog::AskOkCancel(const QString& strText) {
    return Ask(strText, "[ok/cancel]");
}

bool CConsoleDialog::AskYesNo(const QString& strText) {
    return Ask(strText, "[yes/no]");
}

COperatorDialog::Answer CConsoleDialog::AskYesNoCancel(const QString& strText) {
    // Offers no Cancel choice: a refusal becomes No.
    return Ask(strText, "[yes/no]") ? Yes : No;
}

QString CConsoleDialog::AskReason(const QString& strText) {
    Print("question: " + OneLine(strText) + " -> " +
          (m_strReason.isEmpty() ? QStringLiteral("refused (no --calibration-reason given)") : m_strReason));
    return m_strReason;
}

QString CConsoleDialog::OpenFileName(const QString&, const QStringList&) {
    return {};
}

QString CConsoleDialog::SaveFileName(const QString&, const QString&, const QStringList&, const QString&) {
    return {};
}

} // namespace torvex
