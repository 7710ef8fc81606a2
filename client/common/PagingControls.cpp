/*
 * Copies a paging state to its widgets and sends every page turn through Turned, where a refused
 * turn runs neither Show nor Load.
 */
#include "client/common/PagingControls.h"

#include <QLabel>

void ShowPaging(const TPaging& paging, const TPagingControls& controls)
{
    controls.Caption->setText(paging.Caption());
    if (controls.Total)
        controls.Total->setText(paging.Total());
    controls.Previous->setVisible(paging.PreviousVisible());
    controls.Next->setVisible(paging.NextVisible());
}

bool TPageTurns::Next() const
{
    return Turned(Paging.Next());
}

bool TPageTurns::Previous() const
{
    return Turned(Paging.Previous());
}

void TPageTurns::SetPageSize(int pageSize) const
{
    Paging.SetPageSize(pageSize);
    // A chosen size counts as a move, so the list reloads even when the size is unchanged.
    Turned(true);
}

bool TPageTurns::Turned(bool moved) const
{
    if (!moved)
        return false;
    Show();
    Load();
    return true;
}
