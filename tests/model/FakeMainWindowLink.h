// A window for tests: a fixed string table, a timeout and a count of the device-list
// refreshes posted to it. A test gives it to the store it shows (SetWindowLink); safe to
// call from any thread.
#pragma once

#include <atomic>
#include <map>

#include "model/MainWindowLink.h"

class FakeMainWindowLink : public IMainWindowLink {
public:
    explicit FakeMainWindowLink(std::map<int, QString> strings = {}, int timeoutSeconds = 6)
        : m_strings(std::move(strings)), m_timeout(timeoutSeconds)
    {}

    QString GetString(int id) const override
    {
        const auto at = m_strings.find(id);
        return at == m_strings.end() ? QString() : at->second;
    }
    int GetSearchTimeout() const override { return m_timeout; }
    void PostUpdateDeviceList(int pathType) override
    {
        ++m_posts;
        m_lastPath = pathType;
    }

    int posts() const { return m_posts; }
    int lastPath() const { return m_lastPath; }

private:
    const std::map<int, QString> m_strings;  // never changed after construction
    const int m_timeout;
    std::atomic<int> m_posts{0};
    std::atomic<int> m_lastPath{-1};
};
