#pragma once

#include <QWidget>

class QBoxLayout;

namespace torvex {

// Parts side by side where the row has room for them, one under the other
// where it has not: the buttons above a list stay whole in a narrow window.
class CReflowRow : public QWidget {
    Q_OBJECT
public:
    explicit CReflowRow(QWidget* pParent = nullptr);

    // A part keeps its own least width; nStretch shares out what is left in a row.
    void AddPart(QWidget* pPart, int nStretch = 0);
    // Room left over in a row goes here.
    void AddStretch();
    void SetSpacing(int nSpacing);

    // As narrow as the widest part; as high as the parts are now arranged.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    int RowWidth() const;

    QBoxLayout* m_pLayout;
    QList<QWidget*> m_parts;
};

} // namespace torvex
