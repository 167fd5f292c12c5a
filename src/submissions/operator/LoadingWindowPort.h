#pragma once
// The loading window TformLoading, shown while a local mail agent is read.

namespace velmora {

class LoadingWindowPort {
public:
    virtual ~LoadingWindowPort() = default;
    virtual void ShowLoading() = 0;
    virtual void CloseLoading() = 0;
};

} // namespace velmora
