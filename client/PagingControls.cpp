/*
 * Writes a paging state into a list's widgets, leaving out the total where there is no label.
 */
#include "client/PagingControls.h"

#include <QLabel>

void ShowPaging(const TPaging& paging, const TPagingControls& controls)
{
    controls.Caption->setText(paging.Caption());
    if (controls.Total)
        controls.Total->setText(paging.Total());
    controls.Previous->setVisible(paging.PreviousVisible());
    controls.Next->setVisible(paging.NextVisible());
}
