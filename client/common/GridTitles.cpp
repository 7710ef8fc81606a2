/*
 * Supplies the header texts of the main window's grids, paired with the grid names. A few base
 * lists are written out and the other grids take slices of them, so a title changed in a base list
 * changes in every grid built from it. The slices go by position, so inserting or moving a title
 * shifts them.
 */
#include "client/common/GridTitles.h"

const QList<QPair<QString, QStringList>>& MainGridTitles()
{
    // Built once, at the first call; the returned reference stays good for later callers.
    static const QList<QPair<QString, QStringList>> titles = [] {
        const QStringList sale = {"Сост.", "Лот", "Наименование", "Вид рубки", "Доступность места выполнения работ",
                                  "Способ разработки лесосеки", "Расстояние вывозки", "Объём", "Срок выполнения услуг",
                                  "Место выполнения работ", "Стоимость (с учётом НДС)", "Время"};
        const QStringList cross = {"№", "Объём", "Стоимость (с учётом НДС)", "Время"};
        const QStringList goods = {"№", "Выполняемые работы по оказанию услуг на заготовку древесины", "Группа пород",
                                   "Расстояние трелёвки", "Количество", "Ед. изм.", "Стартовая цена", "Текущая цена",
                                   "Минимальная цена", "Сумма НДС", "Стоимость (с учётом НДС)"};
        QStringList goodsNoLimit = goods;
        goodsNoLimit.removeAll(QStringLiteral("Минимальная цена"));
        QStringList deals = {"Лот", "Код сделки"};
        // Takes titles 2 to 8, counted from 0, so a deal row has 2 + 7 + 1 = 10 columns.
        deals += sale.mid(2, 7);
        deals << "Стоимость (с учётом НДС)";
        return QList<QPair<QString, QStringList>>{
            {"sgSaleDemands", sale},
            {"sgSelfDemands", sale.mid(0, 9) + QStringList{"Стоимость (с учётом НДС)"}},
            {"sgDeals", deals},
            {"sgPer3CrossDemands", cross},
            {"sgCrossDemands", cross},
            {"sgTraders", {"№", "Регистрационное имя", "Фирма", "ФИО", "Роль", "Разрешение корректировки"}},
            {"sgRootGoods", goods},
            {"sgRootEdit", goods},
            {"sgPer3RootGoods", goods},
            {"sgRootDeals", goodsNoLimit},
            {"sgCrossRootGoods", goodsNoLimit},
            {"sgBuyRootGoods", goodsNoLimit},
            {"sgSelf3RootGoods", goods.mid(0, 8)},
        };
    }();
    return titles;
}
