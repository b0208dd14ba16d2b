/*
 * Builds a sunken framed panel with a tinted title area on its left, holding a picture and a
 * word-wrapping title, and an empty body layout to its right that the screens fill with their
 * controls. The title area is fixed to the wider of the width the caller asks for and the width
 * its longest word needs, so the words wrap but are never cut. One flag puts the picture beside
 * the title instead of above it, and another lays the body out vertically instead of horizontally.
 */
#include "gui/screens/ConditionGroup.h"

#include "gui/widgets/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace torvex {

CConditionGroup::CConditionGroup(const QString& strTitle, GROUP_PICTURE ePicture, int nTitleWidth,
                                 QWidget* pParent, bool bVerticalBody, bool bPictureBeside)
    : QFrame(pParent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(1, 1, 4, 1);
    pLayout->setSpacing(6);

    auto* pArea = new QFrame(this);
    pArea->setObjectName(QStringLiteral("groupTitleArea"));
    pArea->setAutoFillBackground(true);
    QPalette pal = pArea->palette();
    pal.setColor(QPalette::Window, QColor(219, 219, 255));
    pal.setColor(QPalette::WindowText, Qt::black);
    pArea->setPalette(pal);
    // With bPictureBeside the picture sits left of the title in one row; otherwise it sits above
    // it. The alignments below follow the same choice.
    QBoxLayout* pAreaLayout = bPictureBeside ? static_cast<QBoxLayout*>(new QHBoxLayout(pArea))
                                             : static_cast<QBoxLayout*>(new QVBoxLayout(pArea));
    pAreaLayout->setContentsMargins(3, 3, 3, 3);
    pAreaLayout->setSpacing(2);
    auto* pPicture = new QLabel(pArea);
    pPicture->setPixmap(GroupPicture(ePicture));
    pPicture->setAlignment(bPictureBeside ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignHCenter | Qt::AlignTop);
    m_pTitle = new QLabel(strTitle, pArea);
    m_pTitle->setFont(UiFont(16));
    m_pTitle->setWordWrap(true);
    m_pTitle->setAlignment(bPictureBeside ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignHCenter | Qt::AlignTop);
    // The title may wrap between its words, never cut one: a longer word of
    // another language widens the area.
    const QMargins m = pAreaLayout->contentsMargins();
    // Each space-separated word is measured in the title's font. For example, a 90-pixel word with
    // the 3 + 3 margins needs 90 + 6 + 2 = 98 pixels, so a requested width of 62 grows to 98.
    int nWidest = 0;
    for (const QString& word : strTitle.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        nWidest = std::max(nWidest, m_pTitle->fontMetrics().horizontalAdvance(word));
    // Beside the title, the picture and the layout spacing share the row with the word, so their
    // widths are added to it.
    if (bPictureBeside) nWidest += pPicture->pixmap().width() + pAreaLayout->spacing();
    pArea->setFixedWidth(std::max(nTitleWidth, nWidest + m.left() + m.right() + 2));
    pAreaLayout->addWidget(pPicture);
    pAreaLayout->addWidget(m_pTitle);
    // The stretch keeps the picture and title packed at the start of the area when the frame is
    // taller or wider than they need.
    pAreaLayout->addStretch();
    pLayout->addWidget(pArea);

    // The body's direction decides whether the controls a screen adds go in a column or a row.
    if (bVerticalBody)
        m_pBody = new QVBoxLayout;
    else
        m_pBody = new QHBoxLayout;
    m_pBody->setContentsMargins(0, 3, 0, 3);
    m_pBody->setSpacing(4);
    // Stretch factor 1 gives all the spare width to the body, while the title area keeps its fixed
    // width.
    pLayout->addLayout(m_pBody, 1);
}

} // namespace torvex
