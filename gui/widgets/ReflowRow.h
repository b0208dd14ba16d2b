#pragma once

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace torvex {

// Parts side by side where the row has room for them; where it has not, they
// go on in a line below, as many lines as the width needs: the buttons above
// a list stay whole in a narrow window.
class CReflowRow : public QWidget {
    Q_OBJECT
public:
    explicit CReflowRow(QWidget* pParent = nullptr);

    // A part keeps its own least width; nStretch shares out what is left in
    // its line (a line without a stretching part keeps its parts on the left).
    void AddPart(QWidget* pPart, int nStretch = 0);
    void SetSpacing(int nSpacing);

    // As narrow as the widest part; as high as the parts are now arranged.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    struct PART {
        QWidget* pWidget;
        int nStretch;
    };
    int Spacing() const;
    // The index of the first part of each line at a width.
    QList<int> LineStarts(int nWidth) const;
    void Arrange(const QList<int>& starts);

    QVBoxLayout* m_pLines;
    QList<PART> m_parts;
    QList<int> m_starts;
};

} // namespace torvex
