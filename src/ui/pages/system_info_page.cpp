#include "ui/pages/system_info_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/text.h"

namespace delvo {

TfrmSystemInfo::TfrmSystemInfo(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmSystemInfo"));
    QWidget *sheet = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    QLabel *title = makeTitleLabel(u("Πληροφορίες συστήματος"), sheet);
    title->setObjectName(QStringLiteral("lblSystemInfoTitle"));
    layout->addWidget(title);

    auto makeGroup = [sheet, layout](const char *name, const char *caption) {
        auto *group = new QGroupBox(u(caption), sheet);
        group->setObjectName(QString::fromLatin1(name));
        layout->addWidget(group);
        return group;
    };
    auto addValueRows = [](QGroupBox *group, const QList<QPair<const char *, const char *>> &rows) {
        auto *grid = new QGridLayout(group);
        int row = 0;
        for (const auto &[caption, valueName] : rows) {
            grid->addWidget(new QLabel(u(caption), group), row, 0);
            auto *value = new QLabel(QString(), group);
            value->setObjectName(QString::fromLatin1(valueName));
            grid->addWidget(value, row++, 1);
        }
        grid->setColumnStretch(1, 1);
    };
    addValueRows(makeGroup("grbSystemInfoPanel", "  Πίνακας"),
                 {{"Τύπος:", "lblPanelType"}, {"Έκδοση firmware:", "lblPanelFirmware"}});
    QGroupBox *keypads = makeGroup("grbSystemInfoKeypads", "  Πληκτρολόγια");
    auto *keypadLayout = new QVBoxLayout(keypads);
    auto *list = new QTreeWidget(keypads);
    list->setObjectName(QStringLiteral("lstKeypads"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({u("Αριθμός"), u("Τύπος"), u("Έκδοση firmware")});
    keypadLayout->addWidget(list);
    addValueRows(makeGroup("grbSystemInfoNexor", "  Nexor"),
                 {{"Τύπος:", "lblNexorType"}, {"Έκδοση firmware:", "lblNexorFirmware"}, {"IP:", "lblNexorIP"},
                  {"Mask:", "lblNexorMask"}, {"Gateway:", "lblNexorGateway"}});
    layout->addStretch();
}

}  // namespace delvo
