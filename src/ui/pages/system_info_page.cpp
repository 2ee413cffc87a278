/*
 * Builds the system-information page and fills it from what the panel reports. A hint label covers
 * the page until data arrives. showSystemInformation fills the panel and keypad part,
 * showModuleData fills the Nexor part, and showNoSystemInformation empties both when the panel
 * gives none. The keypad list read last is kept in m_keypads for keypadInfo, and both
 * showSystemInformation and showNoSystemInformation keep it in step with the tree.
 */
#include "ui/pages/system_info_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/text.h"
#include "ui/widgets/hint_label.h"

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
    // Until showSystemInformation hides it, this label says the information is read at the first
    // status refresh after connecting.
    lblNoInformation = makeHintLabel(notReadYetText(), "lblNoInformation", sheet);
    layout->addWidget(lblNoInformation);

    auto makeGroup = [sheet, layout](const char *name, const char *caption) {
        auto *group = new QGroupBox(u(caption), sheet);
        group->setObjectName(QString::fromLatin1(name));
        layout->addWidget(group);
        return group;
    };
    // Each caption gets a value label in the second column. The new label's address is written
    // back through the QLabel**, so the members are set before the naming loop below runs. Column
    // 1 stretches so the values take the spare width.
    auto addValueRows = [](QGroupBox *group, const QList<QPair<const char *, QLabel **>> &rows) {
        auto *grid = new QGridLayout(group);
        int row = 0;
        for (const auto &[caption, value] : rows) {
            grid->addWidget(new QLabel(u(caption), group), row, 0);
            *value = new QLabel(QString(), group);
            grid->addWidget(*value, row++, 1);
        }
        grid->setColumnStretch(1, 1);
    };
    addValueRows(makeGroup("grbSystemInfoPanel", "  Πίνακας"),
                 {{"Τύπος:", &lblPanelType}, {"Έκδοση firmware:", &lblPanelFirmware}});
    QGroupBox *keypads = makeGroup("grbSystemInfoKeypads", "  Πληκτρολόγια");
    auto *keypadLayout = new QVBoxLayout(keypads);
    lstKeypads = new QTreeWidget(keypads);
    lstKeypads->setObjectName(QStringLiteral("lstKeypads"));
    lstKeypads->setRootIsDecorated(false);
    lstKeypads->setHeaderLabels({u("Αριθμός"), u("Τύπος"), u("Έκδοση firmware")});
    keypadLayout->addWidget(lstKeypads);
    addValueRows(makeGroup("grbSystemInfoNexor", "  Nexor"),
                 {{"Τύπος:", &lblNexorType}, {"Έκδοση firmware:", &lblNexorFirmware}, {"IP:", &lblNexorIP},
                  {"Mask:", &lblNexorMask}, {"Gateway:", &lblNexorGateway}});
    // Object names are given only after addValueRows has created the labels; run any earlier, this
    // loop would dereference members that are still null.
    for (const auto &[label, name] : {QPair<QLabel *, const char *>{lblPanelType, "lblPanelType"},
                                      {lblPanelFirmware, "lblPanelFirmware"}, {lblNexorType, "lblNexorType"},
                                      {lblNexorFirmware, "lblNexorFirmware"}, {lblNexorIP, "lblNexorIP"},
                                      {lblNexorMask, "lblNexorMask"}, {lblNexorGateway, "lblNexorGateway"}})
        label->setObjectName(QString::fromLatin1(name));
    layout->addStretch();
}

QString TfrmSystemInfo::notReadYetText()
{
    return u("Οι πληροφορίες συστήματος διαβάζονται από τον πίνακα με την πρώτη ανανέωση της κατάστασης μετά τη "
             "σύνδεση.");
}

QString TfrmSystemInfo::notOfferedText()
{
    return u("Ο πίνακας αυτός δεν δίνει πληροφορίες συστήματος.");
}

void TfrmSystemInfo::showNoSystemInformation()
{
    // The hint now says the panel gives no information, replacing the "not read yet" text set in
    // the constructor.
    lblNoInformation->setText(notOfferedText());
    lblNoInformation->show();
    // What an earlier panel said would pass for this one's.
    m_keypads.clear();
    lstKeypads->clear();
    for (QLabel *label : {lblPanelType, lblPanelFirmware, lblNexorType, lblNexorFirmware, lblNexorIP, lblNexorMask,
                          lblNexorGateway})
        label->clear();
}

void TfrmSystemInfo::showSystemInformation(const SystemInformation &info, const QString &panelFirmware)
{
    lblNoInformation->hide();
    // m_keypads keeps every keypad, absent ones included, while the tree lists only those with
    // firmware. The number shown is the list position plus one, so keypad 3 keeps number 3 even
    // when keypad 2 is skipped.
    m_keypads = info.keypads;
    lstKeypads->clear();
    for (int k = 0; k < info.keypads.size(); ++k) {
        const KeypadInfo &keypad = info.keypads.at(k);
        if (keypad.firmwareText == AbsentKeypadFirmware())
            continue;
        new QTreeWidgetItem(lstKeypads, {QString::number(k + 1), keypad.modelText, keypad.firmwareText});
    }
    // An empty type leaves whatever the label already shows, while the firmware text is always
    // replaced.
    if (!info.panelType.isEmpty())
        lblPanelType->setText(info.panelType);
    lblPanelFirmware->setText(panelFirmware);
}

void TfrmSystemInfo::showModuleData(const ModuleData &data)
{
    // All five Nexor labels are replaced; the panel part, the keypads and the hint label stay as
    // they are.
    lblNexorType->setText(data.typeText);
    lblNexorFirmware->setText(data.firmwareText);
    lblNexorIP->setText(data.ip);
    lblNexorMask->setText(data.mask);
    lblNexorGateway->setText(data.gateway);
}

}  // namespace delvo
