/*
 * Helpers shared by the pages of the main window: a bold title label, a white window background, a
 * placeholder page that shows only its title, and the table of page slots in creation order.
 */
#include "shell/page_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace delvo {

QLabel *makeTitleLabel(const QString &text, QWidget *parent, int growPoints)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // growPoints is added to the label's inherited point size before it is made bold.
    font.setPointSize(font.pointSize() + growPoints);
    font.setBold(true);
    label->setFont(font);
    return label;
}

void paintWhite(QWidget *window)
{
    // Without auto-fill, the palette's Window colour is not painted behind the widget.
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
    // The stretch keeps the title at the top of an otherwise empty page.
    layout->addStretch();
}

const QList<PageSlot> &pageSlots()
{
    // Creation order of the pages; a page that is not built yet keeps a null factory and its
    // sheet shows a placeholder with its title.
    static const QList<PageSlot> table = {
        {"tabCodes", nullptr},
        {"tabCustomers", nullptr},
        {"tabDownload", nullptr},
        {"tabEncoder", nullptr},
        {"tabEvents", nullptr},
        {"tabZones", nullptr},
        {"tabCommunication", nullptr},
        {"tabParameters", nullptr},
        {"tabPGM", nullptr},
        {"tabPhones", nullptr},
        {"tabNorva", nullptr},
        {"tabStations", nullptr},
        {"tabStatus", nullptr},
        {"tabTimes", nullptr},
        {"tabUsers", nullptr},
        {"tabTCPIP", nullptr},
        {"tabEventsPhones", nullptr},
        {"tabWireless", nullptr},
        {"tabPowerSupplies", nullptr},
    };
    // The function-local static is built once, on the first call, and the same list is returned
    // after that.
    return table;
}

}  // namespace delvo
