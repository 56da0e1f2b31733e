/*
 * Acts on the calling thread through the pseudo handle of GetCurrentThread, which needs no
 * closing; a refused name or priority is not reported.
 */
#include "Core/Platform/CurrentThread.h"

#include "Core/Platform/Windows/SystemText.h"

#include <algorithm>
#include <thread>
#include <windows.h>

namespace harkel::core {

namespace {
constexpr std::size_t MaxNameBytes = 15;
} // namespace

void CurrentThread::SetName(std::string_view name)
{
    // Windows 10 1607 and later; looked up so that older systems simply go without.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up once, on the first call; a null result is kept too.
    static const auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set)
        set(::GetCurrentThread(), ToWide(name.substr(0, MaxNameBytes)).c_str());
}

void CurrentThread::LowerPriority()
{
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

int CurrentThread::AvailableProcessorCount()
{
    // hardware_concurrency may return 0 when the count is unknown, so 1 is the floor.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace harkel::core
