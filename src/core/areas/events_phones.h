#pragma once
// SMS notification: which panel events go by SMS to which of the six telephones (three of
// channel 1, three of channel 2), per partition, and the SMS language of each telephone.
// The panel keeps one event byte per event at 0x5600 (partition 1) or 0x5700 (partition 2)
// and the six language values at 0x5800.

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

constexpr int kSmsEventCount = 77;            // event bytes per partition
constexpr int kSmsLanguageCount = 6;          // channel 1 phones 1..3, channel 2 phones 1..3
constexpr quint16 kSmsEventsBase1 = 0x5600;   // partition 1 ("EventsPhones1")
constexpr quint16 kSmsEventsBase2 = 0x5700;   // partition 2 ("EventsPhones2")
constexpr quint16 kSmsLanguagesAddress = 0x5800;
constexpr int kSmsFirstBlockEvents = 60;      // events 1..60 at base, 61..77 at base + 0x3C

// Memory address of a partition's event bytes (partition 1 or 2).
quint16 SmsEventsBase(int partition);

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

}  // namespace delvo
