// The precompiled-header carriers compile this file only; their headers are what other targets reuse.
namespace velmora::pch {
int carrier = 0;
}
