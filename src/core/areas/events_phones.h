#pragma once
// SMS notification: which panel events go by SMS to which of the six telephones (three of
// channel 1, three of channel 2), per partition, and the SMS language of each telephone.
// The panel keeps one event byte per event at 0x5600 (partition 1) or 0x5700 (partition 2)
// and the six language values at 0x5800.
//
// Event byte n-1 (event n, 1..77): bit 0..2 channel 1 phones 1..3, bit 3..5 channel 2 phones 1..3,
// bits 6 and 7 zero. Language byte: 0 Greek, 1 English, 2 Italian.
//
// A partition travels in three memory blocks: events 1..60 at its base, events 61..77 at base +
// 0x3C, and the six languages (common to both partitions) at 0x5800. The area is sent in the
// parts "1" and "2", one per partition; Get all runs partition 1, then 2.

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kEventsPhonesTable1[] = "EventsPhones1";
inline constexpr char kEventsPhonesTable2[] = "EventsPhones2";
inline constexpr char kSmsLanguageTable[] = "SMSLanguage";
namespace EventsPhonesColumn {
inline constexpr char EventNumber[] = "EVENT_NUMBER";
inline constexpr char Event[] = "EVENT";
}  // namespace EventsPhonesColumn

constexpr int kSmsEventCount = 77;            // event bytes per partition
constexpr int kSmsLanguageCount = 6;          // channel 1 phones 1..3, channel 2 phones 1..3
constexpr quint16 kSmsEventsBase1 = 0x5600;   // partition 1 ("EventsPhones1")
constexpr quint16 kSmsEventsBase2 = 0x5700;   // partition 2 ("EventsPhones2")
constexpr quint16 kSmsLanguagesAddress = 0x5800;
constexpr int kSmsFirstBlockEvents = 60;      // events 1..60 at base, 61..77 at base + 0x3C

// Memory address of a partition's event bytes (partition 1 or 2).
quint16 SmsEventsBase(int partition);

// The table of a partition's event rows (partition 1 or 2).
QString EventsPhonesTable(int partition);

// Language texts of the SMS telephones; the list position is the panel's value.
const QStringList &SmsLanguageTexts();

// Event-byte columns, bit 0 first (channel 1 phones 1..3, channel 2 phones 1..3).
const QStringList &SmsEventPhoneColumns();
// Language columns of the SMSLanguage row, in the order of the panel's six bytes.
const QStringList &SmsLanguageColumns();

// 77 event bytes from a partition's rows in creation order; row n-1 gives event n.
// Missing rows give 0, rows beyond the 77th are ignored.
QByteArray EncodeEventsPhones(const Rows &rows);

// Sets the six phone fields of each row from its event byte. Refuses (false, rows untouched)
// fewer than 77 bytes.
bool DecodeEventsPhones(const QByteArray &bytes, Rows &rows);

// Six language values from the SMSLanguage row (a text not in the list sends 0, Greek).
QByteArray EncodeSmsLanguages(const Row &languages);

// Sets each language whose value is 0 to 2; any other value keeps the stored text. Refuses
// (false, row untouched) fewer than six bytes.
bool DecodeSmsLanguages(const QByteArray &bytes, Row &languages);

// Get and Send of one partition (1 or 2) with the languages, through the operation frame. The
// Get changes the rows only once all three blocks have arrived. False when nothing (or not
// everything) was done; the user has been told.
bool GetEventsPhonesArea(PanelLink &link, int partition, Rows &events, Row &languages);
bool SendEventsPhonesArea(PanelLink &link, int partition, const Rows &events, const Row &languages);

// The area as the registry lists it ("sms": tables EventsPhones1, EventsPhones2, SMSLanguage;
// parts "1" and "2").
const AreaDescription &SmsArea();

}  // namespace delvo
