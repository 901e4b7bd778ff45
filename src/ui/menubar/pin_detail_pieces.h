#pragma once

#include "ui/menubar/pin_detail_content.h"

#include <QWidget>

// One piece of a pin's detail view as a widget of the view's content width. It keeps the kind
// of piece it was made for; handed a changed piece of that kind, it redraws in place.
class PinDetailPiece : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A widget for `piece`, owned by `parent`.
    static PinDetailPiece *make(const PinDetail::Piece &piece, qreal contentWidth, QWidget *parent);

    // The kind of piece this widget draws (the index of the piece's alternative).
    virtual std::size_t kind() const = 0;
    // Takes a piece of the same kind; a different kind is ignored.
    virtual void setPiece(const PinDetail::Piece &piece) = 0;
};
