#pragma once
// The widget side of a list's paging: copies a TPaging's state into the list's caption,
// total and "<<" / ">>" buttons, and turns the page as the list's handlers do.
#include "client/common/Paging.h"

#include <functional>

class QLabel;
class QWidget;

struct TPagingControls {
    QLabel* Caption;
    QLabel* Total;  // null where the list writes its total only after a load
    QWidget* Previous;
    QWidget* Next;
};

void ShowPaging(const TPaging& paging, const TPagingControls& controls);

// What the "<<", ">>" and page-size handlers of a paged list do: the page moves (a turn that
// cannot move does nothing), Show puts the new position on the list's controls, and Load loads
// the page.
struct TPageTurns {
    TPaging& Paging;
    std::function<void()> Show;
    std::function<void()> Load;

    // True when the page moved.
    bool Next() const;
    bool Previous() const;
    // The list's own page size, from its first page.
    void SetPageSize(int pageSize) const;

private:
    // A page that moved is shown and loaded.
    bool Turned(bool moved) const;
};
