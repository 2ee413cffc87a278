#pragma once
// "Πληροφορίες συστήματος": what the panel said of itself at the connection: the panel's type and
// firmware, its keypads, and the Nexor module's type, firmware and addresses.

#include "ui/widgets/page.h"

namespace delvo {

class TfrmSystemInfo : public Page {
    Q_OBJECT
public:
    explicit TfrmSystemInfo(TFMain &main);
};

}  // namespace delvo
