#pragma once

#include "DeckLayout.h"
#include "EdgeSide.h"
#include "Note.h"

#include <QList>
#include <QObject>

namespace pindory {

// Whether a deck is collapsed to its pill or has its cards out.
enum class DeckPresentation { dormant, fan };

// The visible state of one deck: written by its controller, drawn by its
// views. Every setter emits its signal only when the value changes (note lists
// element by element with Note equality, the layout with DeckLayout equality),
// except stepRevealedCount, which always emits. Main thread only.
class DeckModel : public QObject {
    Q_OBJECT
public:
    explicit DeckModel(QObject* parent = nullptr);
    ~DeckModel() override;

    // Collapsed (only the pill shows) or fanned. Initially dormant.
    DeckPresentation presentation() const { return m_presentation; }
    void setPresentation(DeckPresentation presentation);

    // How many slots of the stack are revealed, cards first, then the
    // overflow chip. Initially 0.
    int revealedCount() const { return m_revealedCount; }
    void setRevealedCount(int count);
    // One step of the staggered reveal: sets the count and always notifies.
    void stepRevealedCount(int count);

    // The edge the deck is drawn for. Initially right.
    EdgeSide edge() const { return m_edge; }
    void setEdge(EdgeSide edge);

    // The first 8 active notes; one pill dash each.
    const QList<Note>& dashNotes() const { return m_dashNotes; }
    void setDashNotes(const QList<Note>& notes);

    // The window of up to 8 active notes shown as cards.
    const QList<Note>& visibleNotes() const { return m_visibleNotes; }
    void setVisibleNotes(const QList<Note>& notes);

    // Active notes after the visible window.
    int overflowCount() const { return m_overflowCount; }
    void setOverflowCount(int count);

    // The desktop's reduce-motion setting.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // Geometry of the deck; initially the empty layout.
    const DeckLayout& layout() const { return m_layout; }
    void setLayout(const DeckLayout& layout);

    // What one refresh from the store decides together.
    struct Contents {
        EdgeSide edge = EdgeSide::right;
        bool reduceMotion = false;
        QList<Note> dashNotes;
        QList<Note> visibleNotes;
        int overflowCount = 0;
        DeckLayout layout;
        int revealedCount = 0;
    };
    // Stores all of `contents` first, then emits the signal of each value
    // that changed, so that no listener finds the notes and the layout apart.
    void setContents(const Contents& contents);

Q_SIGNALS:
    void presentationChanged(pindory::DeckPresentation presentation);
    void revealedCountChanged(int count);
    void edgeChanged(pindory::EdgeSide edge);
    void dashNotesChanged();
    void visibleNotesChanged();
    void overflowCountChanged(int count);
    void reduceMotionChanged(bool reduceMotion);
    void layoutChanged();

private:
    DeckPresentation m_presentation = DeckPresentation::dormant;
    int m_revealedCount = 0;
    EdgeSide m_edge = EdgeSide::right;
    QList<Note> m_dashNotes;
    QList<Note> m_visibleNotes;
    int m_overflowCount = 0;
    bool m_reduceMotion = false;
    DeckLayout m_layout;
};

} // namespace pindory
