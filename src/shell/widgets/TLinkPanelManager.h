#pragma once
// Named groups of link panels, one group shown at a time. Group names are matched without regard
// to letter case. The manager owns its bands; the panels belong to their owner control. Until the
// first ShowGroup every band is hidden.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace velmora {

class TLinkBand;
class TLinkPanel;

class TLinkPanelManager : public QObject {
    Q_OBJECT
public:
    explicit TLinkPanelManager(QObject* owner = nullptr);
    ~TLinkPanelManager() override;

    // Spacing and margin given to each new band (both 6).
    void SetBandSpacing(int pixels) { bandSpacing_ = pixels; }
    [[nodiscard]] int BandSpacing() const { return bandSpacing_; }
    void SetBandMargin(int pixels) { bandMargin_ = pixels; }
    [[nodiscard]] int BandMargin() const { return bandMargin_; }

    // Finds or creates the group name, then adds panel to its band.
    void AddToGroup(const QString& name, TLinkPanel* panel);
    // The band of group name, or null.
    [[nodiscard]] TLinkBand* FindGroup(const QString& name) const;
    // Hides the group shown now and shows group name; nothing for an unknown name or the group
    // already shown.
    void ShowGroup(const QString& name);

    // The name (as registered) and band of the group shown now; empty and null before the first.
    [[nodiscard]] QString CurrentName() const { return currentName_; }
    [[nodiscard]] TLinkBand* CurrentBand() const { return currentBand_; }

private:
    struct Group {
        QString name;
        std::unique_ptr<TLinkBand> band;
    };
    std::vector<Group> groups_;
    QString currentName_;
    TLinkBand* currentBand_ = nullptr;
    int bandSpacing_ = 6;
    int bandMargin_ = 6;
};

} // namespace velmora
