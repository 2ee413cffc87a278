#include "ui/widgets/page.h"

#include "ui/pages/codes_page.h"
#include "ui/pages/norva_page.h"
#include "ui/admin/customers_page.h"
#include "ui/pages/access_page.h"
#include "ui/admin/modem_page.h"
#include "ui/admin/stations_page.h"
#include "ui/admin/users_page.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace delvo {

QLabel *makeTitleLabel(const QString &text, QWidget *parent, int growPoints)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + growPoints);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QList<QPushButton *> addButtonRow(QWidget *parent, QBoxLayout *layout,
                                  const QList<QPair<const char *, const char *>> &buttons)
{
    auto *row = new QHBoxLayout;
    QList<QPushButton *> made;
    for (const auto &[name, caption] : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(caption), parent);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
        made.append(button);
    }
    row->addStretch();
    layout->addLayout(row);
    return made;
}

void paintWhite(QWidget *window)
{
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
}

PlaceholderPage::PlaceholderPage(TFMain &main, const QString &title, QWidget *parent) : Page(main, parent)
{
    auto *layout = new QVBoxLayout(this);
    QLabel *label = makeTitleLabel(title, this);
    label->setObjectName(QStringLiteral("lblPageTitle"));
    layout->addWidget(label);
    layout->addStretch();
}

const QList<PageSlot> &pageSlots()
{
    // Creation order of the pages; a page that is not built yet keeps a null factory and its
    // sheet shows a placeholder with its title.
    static const QList<PageSlot> table = {
        {"tabCodes", &makePage<TfrmCodes>},
        {"tabCustomers", &makePage<TfrmCustomers>},
        {"tabDownload", &makePage<TfrmDownload>},
        {"tabEncoder", nullptr},
        {"tabEvents", nullptr},
        {"tabZones", nullptr},
        {"tabCommunication", &makePage<TfrmModem>},
        {"tabParameters", nullptr},
        {"tabPGM", nullptr},
        {"tabPhones", nullptr},
        {"tabNorva", &makePage<TfrmNorva>},
        {"tabStations", &makePage<TfrmStations>},
        {"tabStatus", nullptr},
        {"tabTimes", nullptr},
        {"tabUsers", &makePage<TfrmUsers>},
        {"tabTCPIP", nullptr},
        {"tabEventsPhones", nullptr},
        {"tabWireless", nullptr},
        {"tabPowerSupplies", nullptr},
    };
    return table;
}

}  // namespace delvo
