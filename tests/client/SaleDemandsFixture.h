#pragma once
// The main window with the sale-demand list, as trader5 (a seller) sees it: every call of the
// window comes from trader5, the reference lists start empty and the currencies are loaded.
#include "MainWindowFixture.h"

#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "platform/StringGrid.h"

class SaleDemandsFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Section->SetLoginOf([](const QString&) { return QStringLiteral("trader5"); });
        ResetMiscListsForTest();
        ASSERT_TRUE(Main->References->GetCurrencyList());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ResetMiscListsForTest();
    }

    TSaleDemandsArea& A() { return *Main->SaleDemands; }
    TStringGrid& G() { return *A().sgSaleDemands; }
};
