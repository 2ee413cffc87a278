/*
 * Loads and saves the communication settings and the modem options in the modem section of the
 * settings file. One template per key list walks the fields in a fixed order and hands each one to
 * a visitor. Reader fills the fields from the file and Writer stores them, so the same list serves
 * both directions and a key added there is read and written alike.
 */
#include "core/link/link_settings.h"

#include "core/base/data_root.h"
#include "core/base/ini_file.h"

namespace delvo {

namespace {

const QString &section()
{
    // Built once on first use and shared by every key read and write.
    static const QString name = QString::fromLatin1(ini::kModemSection);
    return name;
}

// Reads the keys in the order they are visited.
class Reader {
public:
    explicit Reader(const IniFile &ini) : m_ini(ini) {}

    void logical(const char *key, bool &value, bool defaultValue) { value = readLogical(key, defaultValue); }
    void integer(const char *key, int &value, int defaultValue)
    {
        value = m_ini.intValue(section(), QString::fromLatin1(key), defaultValue);
    }
    void text(const char *key, QString &value)
    {
        value = m_ini.value(section(), QString::fromLatin1(key));
    }
    // One radio button of a group: ticking it chooses it; clearing the chosen one leaves none.
    void radio(const char *key, int &group, int index, bool defaultValue)
    {
        // The visit order matters: a later ticked key overrides an earlier one, and with no keys
        // in the file the key whose default is true is chosen. A group whose keys are all cleared
        // becomes -1 only if it held one of their indexes.
        if (readLogical(key, defaultValue))
            group = index;
        else if (group == index)
            group = -1;
    }

private:
    // A logical value is stored as a number: 0 is false, any other number true.
    bool readLogical(const char *key, bool defaultValue) const
    {
        // Writer::logical writes back only 1 or 0, so a stored 2 reads as true and is saved as 1.
        return m_ini.intValue(section(), QString::fromLatin1(key), defaultValue ? 1 : 0) != 0;
    }

    const IniFile &m_ini;
};

class Writer {
public:
    explicit Writer(IniFile &ini) : m_ini(ini) {}

    // The defaults are ignored when writing: every key is written, whatever its value.
    void logical(const char *key, bool value, bool) { m_ini.setValue(section(), QString::fromLatin1(key), value ? 1 : 0); }
    void integer(const char *key, int value, int) { m_ini.setValue(section(), QString::fromLatin1(key), value); }
    void text(const char *key, const QString &value) { m_ini.setValue(section(), QString::fromLatin1(key), value); }
    // Writes 1 only for the chosen index and 0 for the rest; a group of -1 writes 0 to all its
    // keys.
    void radio(const char *key, int group, int index, bool) { logical(key, group == index, false); }

private:
    IniFile &m_ini;
};

// The communication page's keys in the order they are read and written.
template <typename Settings, typename Visitor>
void visitLinkKeys(Settings &s, Visitor &&v)
{
    // Settings is const when saving and mutable when loading; Reader's methods take references and
    // Writer's take values, so each instantiation matches its visitor.
    v.logical("AutoUpdatePanelPhone", s.autoUpdatePanelPhone, false);
    v.logical("TRAVOX", s.travox, false);
    v.integer("ComPort", s.comPort, 0);
    v.integer("Baudrate", s.baudrate, kDefaultBaudIndex);
    v.integer("SpeakerVolume", s.speakerVolume, 1);
    // SpeakerUntilConnection is chosen when none of these three keys is stored.
    v.radio("SpeakerMuted", s.speakerMode, SpeakerMuted, false);
    v.radio("SpeakerUntilConnection", s.speakerMode, SpeakerUntilConnection, true);
    v.radio("SpeakerAlwaysOn", s.speakerMode, SpeakerAlwaysOn, false);
    // Without stored keys ModemConnection is chosen; the tcpKind, smsTrigger and addressKind
    // groups below likewise fall back to the key whose default is true.
    v.radio("ModemConnection", s.connectionKind, ModemConnection, true);
    v.radio("InterfaceConnection", s.connectionKind, DirectConnection, false);
    v.radio("GPRSConnection", s.connectionKind, TcpConnection, false);
    v.radio("StaticIPConnection", s.tcpKind, 0, true);
    v.radio("DynamicIPConnection", s.tcpKind, 1, false);
    v.radio("SMSByModem", s.smsTrigger, 0, false);
    v.radio("SMSByPhone", s.smsTrigger, 1, true);
    v.radio("MissedCall", s.smsTrigger, 2, false);
    v.text("PanelPhone", s.panelPhone);
    v.radio("rdbStaticAddress", s.addressKind, 0, true);
    v.radio("rdbStaticIP", s.addressKind, 1, false);
    v.text("edtPanelAddress", s.panelAddress);
    // The key numbers run opposite to the array: PanelIP3 is panelIP[0] and PanelIP0 is
    // panelIP[3].
    v.text("PanelIP3", s.panelIP[0]);
    v.text("PanelIP2", s.panelIP[1]);
    v.text("PanelIP1", s.panelIP[2]);
    v.text("PanelIP0", s.panelIP[3]);
    v.text("PanelPort", s.panelPort);
    v.logical("AutoUpdatePanelIP", s.autoUpdatePanelIP, false);
    v.text("DynamicIPPhone", s.dynamicIPPhone);
    v.text("DynamicIPPort", s.dynamicIPPort);
    v.logical("Remind", s.remind, false);
    // Not a key of the original file: a typed device path survives a restart beside "ComPort".
    v.text("ComPortDevice", s.typedPort);
}

// The modem settings dialog's keys.
template <typename Options, typename Visitor>
void visitModemKeys(Options &o, Visitor &&v)
{
    v.integer("FirstCallWaitTime", o.firstCallWaitTime, 1);
    v.integer("SecondCallWaitTime", o.secondCallWaitTime, 1);
    v.integer("CallBackAnswerDials", o.callBackAnswerDials, 3);
    v.integer("HangUpTimeout", o.hangUpTimeout, 3);
    v.radio("DefaultInitialization", o.initialization, 0, true);
    v.radio("CustomInitialization", o.initialization, 1, false);
    v.radio("ToneMode", o.dialMode, 0, true);
    v.radio("PulseMode", o.dialMode, 1, false);
    v.integer("CurrentRecord", o.currentRecord, 1);
}

}  // namespace

void LoadLinkSettings(const IniFile &ini, LinkSettings &settings)
{
    // Reader(ini) is a temporary bound to the forwarding reference and lives until the visit
    // returns.
    visitLinkKeys(settings, Reader(ini));
}

void SaveLinkSettings(IniFile &ini, const LinkSettings &settings)
{
    visitLinkKeys(settings, Writer(ini));
}

void LoadModemOptions(const IniFile &ini, ModemOptions &options)
{
    visitModemKeys(options, Reader(ini));
}

void SaveModemOptions(IniFile &ini, const ModemOptions &options)
{
    visitModemKeys(options, Writer(ini));
}

}  // namespace delvo
