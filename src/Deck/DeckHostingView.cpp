#include "DeckHostingView.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace pindory {

DeckHostingView::DeckHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , m_rootView(rootView)
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_rootView) {
        m_rootView->setParent(this);
        m_rootView->setGeometry(rect());
        m_rootView->show();
    }
}

DeckHostingView::~DeckHostingView() = default;

void DeckHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_rootView) {
        m_rootView->setGeometry(rect());
    }
}

void DeckHostingView::wheelEvent(QWheelEvent* event)
{
    event->ignore(); // on to the content view
}

void DeckHostingView::mousePressEvent(QMouseEvent* event)
{
    event->ignore(); // a press no view took goes on to the content view
}

} // namespace pindory
