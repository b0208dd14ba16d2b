#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;

namespace torvex {

// The judgment and comment of one step.
class CJudgeDlg : public QDialog {
    Q_OBJECT
public:
    // eutLines: what the EUT monitor saw of the step (a summary, then its
    // anomalies); with them an empty comment starts as the summary.
    CJudgeDlg(int32_t nJudge, const QString& strComment, QWidget* pParent = nullptr,
              const QStringList& eutLines = {});

    int32_t Judge() const;
    QString Comment() const;
    // The EUT monitor's lines, when there are any.
    QPlainTextEdit* EutLines() const { return m_pEut; }

private:
    QComboBox* m_pJudge;
    QPlainTextEdit* m_pComment;
    QPlainTextEdit* m_pEut = nullptr;
};

} // namespace torvex
