#pragma once
// The loading window shown while a local mail agent is read: modeless, on top, centred on its
// owner, with one bold line "Receiving submissions.... Please wait" and no controls of its own.

#include "submissions/operator/LoadingWindowPort.h"

#include <QDialog>

namespace velmora {

class TformLoading : public QDialog, public LoadingWindowPort {
    Q_OBJECT
public:
    explicit TformLoading(QWidget* owner);

    void ShowLoading() override;
    void CloseLoading() override;

private:
    QWidget* owner_;
};

} // namespace velmora
