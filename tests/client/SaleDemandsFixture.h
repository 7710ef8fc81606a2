#pragma once
// The main window with the sale-demand list, as trader5 (a seller) sees it: every call of the
// window comes from trader5, the reference lists start empty and the currencies are loaded.
#include "MainWindowFixture.h"

#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "platform/StringGrid.h"

#include <QApplication>
#include <QTest>

class SaleDemandsFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SignInAs(QStringLiteral("trader5"));
    }

    TSaleDemandsArea& A() { return *Main->SaleDemands; }
    TStringGrid& G() { return *A().sgSaleDemands; }

    // A user's click on a data row (a move by the program where the row is out of sight).
    void ClickRow(int row)
    {
        QApplication::processEvents();
        const QRect r = G().CellRect(2, row);
        if (r.isEmpty() || !G().viewport()->geometry().contains(r.center()))
            G().SetRow(row);
        else
            QTest::mouseClick(G().viewport(), Qt::LeftButton, {}, r.center() - G().viewport()->pos());
        ASSERT_EQ(G().Row(), row);
    }
};
