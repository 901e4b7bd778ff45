#pragma once

#include "ui/menubar/pin_detail_content.h"

#include <QWidget>

// One block of a pin's detail view as a widget of the view's content width. It keeps the kind
// of block it was made for; handed a changed block of that kind, it redraws in place.
class PinDetailBlock : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A widget for `block`, owned by `parent`.
    static PinDetailBlock *make(const PinDetail::Block &block, qreal contentWidth, QWidget *parent);

    // The kind of block this widget draws (the index of the block's alternative).
    virtual std::size_t kind() const = 0;
    // Takes a block of the same kind; a different kind is ignored.
    virtual void setBlock(const PinDetail::Block &block) = 0;
};
