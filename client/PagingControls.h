#pragma once
// The widget side of a list's paging: copies a TPaging's state into the list's caption,
// total and "<<" / ">>" buttons.
#include "client/Paging.h"

class QLabel;
class QWidget;

struct TPagingControls {
    QLabel* Caption;
    QLabel* Total;  // null where the list writes its total only after a load
    QWidget* Previous;
    QWidget* Next;
};

void ShowPaging(const TPaging& paging, const TPagingControls& controls);
