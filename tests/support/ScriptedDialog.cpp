/*
 * A scripted operator that answers from queues and records every prompt it is shown. Each prompt
 * is added to m_log with its kind before an answer is taken, so the log stays complete even after
 * a queue runs dry. Questions share one answer queue with a per-method fallback, open and save
 * share one file queue, and reasons have their own.
 */
#include "ScriptedDialog.h"

namespace torvex {

// An empty queue returns the fallback without consuming anything.
COperatorDialog::Answer CScriptedDialog::Next(Answer fallback) {
    if (m_answers.empty()) return fallback;
    Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

void CScriptedDialog::Message(const QString& strText) {
    m_log.push_back({"message", strText});
    // The callback runs after the entry is logged.
    if (m_fnOnMessage) m_fnOnMessage(strText);
}

bool CScriptedDialog::AskOkCancel(const QString& strText) {
    m_log.push_back({"okcancel", strText});
    // Only Ok accepts, so a queued Yes counts as a cancel.
    return Next(Ok) == Ok;
}

bool CScriptedDialog::AskYesNo(const QString& strText) {
    m_log.push_back({"yesno", strText});
    Answer a = Next(Yes);
    // Ok is accepted as well as Yes.
    return a == Yes || a == Ok;
}

COperatorDialog::Answer CScriptedDialog::AskYesNoCancel(const QString& strText) {
    m_log.push_back({"yesnocancel", strText});
    return Next(Yes);
}

QString CScriptedDialog::AskReason(const QString& strText) {
    m_log.push_back({"reason", strText});
    if (m_reasons.empty()) return {};
    QString s = m_reasons.front();
    m_reasons.pop_front();
    return s;
}

QString CScriptedDialog::OpenFileName(const QString& strTitle, const QStringList&) {
    m_log.push_back({"open", strTitle});
    if (m_files.empty()) return {};
    QString s = m_files.front();
    m_files.pop_front();
    return s;
}

// Opens and saves pop from the same m_files queue, so queued paths are used in order across both
// prompts.
QString CScriptedDialog::SaveFileName(const QString& strTitle, const QString&, const QStringList&,
                                      const QString&) {
    m_log.push_back({"save", strTitle});
    if (m_files.empty()) return {};
    QString s = m_files.front();
    m_files.pop_front();
    return s;
}

QStringList CScriptedDialog::Texts() const {
    QStringList out;
    for (const auto& e : m_log)
        out << e.text;
    return out;
}

QStringList CScriptedDialog::Messages() const {
    QStringList out;
    for (const auto& e : m_log)
        if (e.kind == "message") out << e.text;
    return out;
}

} // namespace torvex
