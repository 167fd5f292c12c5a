/*
 * Keeps named bands of link panels in the order their names first appear, creating a band on the
 * first AddToGroup for a name, and switches which band is visible. FindGroup is the one lookup by
 * name, ignoring letter case, shared by AddToGroup and ShowGroup; ShowGroup hides the band it
 * showed last before showing the new one.
 */
#include "shell/widgets/TLinkPanelManager.h"

#include "shell/widgets/TLinkBand.h"

namespace velmora {

TLinkPanelManager::TLinkPanelManager(QObject* owner)
    : QObject(owner)
{
}

TLinkPanelManager::~TLinkPanelManager() = default;

void TLinkPanelManager::AddToGroup(const QString& name, TLinkPanel* panel)
{
    TLinkBand* band = FindGroup(name);
    if (!band) {
        // The band takes the spacing and margin set now; later SetBandSpacing or SetBandMargin
        // calls leave existing bands unchanged.
        auto created = std::make_unique<TLinkBand>();
        created->SetSpacing(bandSpacing_);
        created->SetMargin(bandMargin_);
        band = created.get();
        // The band lives on the heap, so band stays valid after the unique_ptr moves into the
        // vector, even if the vector reallocates.
        groups_.push_back(Group{name, std::move(created)});
    }
    band->AddPanel(panel);
}

TLinkBand* TLinkPanelManager::FindGroup(const QString& name) const
{
    for (const Group& group : groups_) {
        // The first match wins, so AddToGroup("Tasks") followed by AddToGroup("TASKS") puts both
        // panels in one band.
        if (group.name.compare(name, Qt::CaseInsensitive) == 0)
            return group.band.get();
    }
    return nullptr;
}

void TLinkPanelManager::ShowGroup(const QString& name)
{
    TLinkBand* band = FindGroup(name);
    if (!band || band == currentBand_)
        return;
    if (currentBand_)
        currentBand_->SetShown(false);
    // Takes the name as registered, not as passed: ShowGroup("tasks") for a group added as "Tasks"
    // makes CurrentName "Tasks".
    for (const Group& group : groups_) {
        if (group.band.get() == band)
            currentName_ = group.name;
    }
    currentBand_ = band;
    band->SetShown(true);
}

} // namespace velmora
