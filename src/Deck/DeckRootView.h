#pragma once

#include "DeckLayout.h"
#include "Motion.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

namespace pindory {

class DeckModel;
class FanCardView;
class OverflowCardView;
class PillView;
class PlusControlView;

// Draws one deck from its model: the pill, one card per visible note, the
// overflow chip and the plus control, each at the rectangle of the model's
// layout, shown or hidden as the presentation and the revealed count say.
//
// Without reduce motion a revealed card or chip slides in from beyond the
// screen edge and fades in on the spring; with reduce motion everything
// cross-fades in place over 0.175 s. Hidden pieces take no clicks. The view
// keeps no state of its own beyond which card is hovered; it reports clicks
// through its signals and acts on none itself.
class DeckRootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillZ = 100;
    static constexpr int plusZ = 50;
    static constexpr int hoveredCardZ = 40;
    static constexpr int overflowZ = 1;

    explicit DeckRootView(DeckModel* model, QWidget* parent = nullptr);
    ~DeckRootView() override;

    std::optional<QUuid> hoveredNoteID() const { return m_hoveredNoteID; }

    PillView* pill() const { return m_pill; }
    // The cards in deck order (top card first).
    QList<FanCardView*> cards() const;
    FanCardView* card(const QUuid& noteID) const;
    // None while the deck has no overflow.
    OverflowCardView* overflowChip() const { return m_overflow; }
    PlusControlView* plusControl() const { return m_plus; }

    // Whether a piece is meant to show now (where its animation is heading).
    bool isCardShown(int index) const;
    bool isOverflowShown() const;
    bool isPlusShown() const;
    bool isPillShown() const;
    // A piece's present opacity and horizontal offset from its layout place.
    double opacity(const QWidget* piece) const;
    double offset(const QWidget* piece) const;
    // The stacking value of a piece (higher draws on top).
    int zIndex(const QWidget* piece) const;

    // Ends every running animation at its target (for pictures and tests).
    void finishAnimations();

Q_SIGNALS:
    // A card was clicked.
    void noteSelected(const QUuid& noteID);
    // The plus control was clicked.
    void newNoteRequested();
    // The overflow chip was clicked.
    void revealMoreRequested();
    // The pill was clicked.
    void pillClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Piece;

    std::unique_ptr<Piece> makePiece(QWidget* widget, bool slides);
    void sync();
    void place(Piece& piece, const Rect& layoutRect);
    void applyShown(Piece& piece, bool shown, bool animate);
    void applyProgress(Piece& piece);
    void restack();
    void setHoveredNote(const QUuid& id, bool hovered);
    Piece* pieceOf(const QWidget* widget) const;
    QPointF origin() const;
    double slideDistance() const;

    QPointer<DeckModel> m_model;
    std::optional<QUuid> m_hoveredNoteID;

    PillView* m_pill = nullptr;
    PlusControlView* m_plus = nullptr;
    OverflowCardView* m_overflow = nullptr;
    std::unique_ptr<Piece> m_pillPiece;
    std::unique_ptr<Piece> m_plusPiece;
    std::unique_ptr<Piece> m_overflowPiece;
    // Cards by note id; m_cardOrder holds the ids in deck order.
    QHash<QUuid, std::shared_ptr<Piece>> m_cards;
    QList<QUuid> m_cardOrder;
    bool m_built = false;
};

} // namespace pindory
