/*
 * Holds the progress counters of one post. CHttpClientT writes the fields directly while it
 * streams the body, and callers receive a copy through QueryPostStat. Every reader except IsActive
 * goes through Checked, so reading a copy taken while no post was running throws instead of
 * returning stale numbers.
 */
#pragma once
// CHttpPostStatT: the progress of a post. Every accessor throws when no post
// context is active, naming itself in the message.

#include <QString>

#include <optional>

#include "lumetta/net/HttpClientException.h"

namespace Kesto {

// Declared ahead of the class so that it can be named as a friend below.
template <typename HttpTool, typename HttpEncoder>
class CHttpClientT;

template <typename HttpTool>
class CHttpPostStatT {
public:
    using StringType = typename HttpTool::StringType;

    bool IsActive() const { return m_bIsActive; }
    DWORD ActualTotalByte() const { return Checked("ActualTotalByte", m_actualTotalByte); }
    DWORD ActualPostedByte() const { return Checked("ActualPostedByte", m_actualPostedByte); }
    DWORD TotalByte() const { return Checked("TotalByte", m_totalByte); }
    DWORD PostedByte() const { return Checked("PostedByte", m_postedByte); }
    DWORD TotalCount() const { return Checked("TotalCount", m_totalCount); }
    DWORD PostedCount() const { return Checked("PostedCount", m_postedCount); }
    DWORD FileCount() const { return Checked("FileCount", m_fileCount); }
    DWORD PostedFileCount() const { return Checked("PostedFileCount", m_postedFileCount); }
    // "NULL" when there is no current parameter (or it is not a file).
    StringType CurrParam() const {
        return Checked("CurrParam", m_currParam).value_or(StringType("NULL"));
    }
    StringType CurrFile() const {
        return Checked("CurrFile", m_currFile).value_or(StringType("NULL"));
    }
    DWORD CurrParamTotalByte() const { return Checked("CurrParamTotalByte", m_currParamTotalByte); }
    DWORD CurrParamPostedByte() const {
        return Checked("CurrParamPostedByte", m_currParamPostedByte);
    }
    // Worked in unsigned arithmetic. For example, total 100 and posted 40 give 60, and
    // CurrParamIsComplete is false until posted reaches 100.
    DWORD CurrParamRemainByte() const {
        return Checked("CurrParamRemainByte", m_currParamTotalByte - m_currParamPostedByte);
    }
    // True exactly when a current file path is stored, so a text parameter reports false.
    bool CurrParamIsFile() const { return Checked("CurrParamIsFile", m_currFile.has_value()); }
    bool CurrParamIsComplete() const {
        return Checked("CurrParamIsComplete", m_currParamPostedByte == m_currParamTotalByte);
    }

private:
    // Every instantiation of the client may write the private counters; no other code can change
    // them.
    template <typename HT, typename HE>
    friend class CHttpClientT;

    template <typename T>
    const T& Checked(const char* accessor, const T& value) const {
        if (!m_bIsActive) {
            HttpTool::ThrowException(QStringLiteral("CHttpPostStatT::") + QLatin1String(accessor) +
                                     QStringLiteral(": The post context is not active."));
        }
        return value;
    }

    bool m_bIsActive = false;
    DWORD m_actualTotalByte = 0;
    DWORD m_actualPostedByte = 0;
    DWORD m_totalByte = 0;
    DWORD m_postedByte = 0;
    DWORD m_totalCount = 0;
    DWORD m_postedCount = 0;
    DWORD m_fileCount = 0;
    DWORD m_postedFileCount = 0;
    std::optional<StringType> m_currParam;
    std::optional<StringType> m_currFile;
    DWORD m_currParamTotalByte = 0;
    DWORD m_currParamPostedByte = 0;
};

}  // namespace Kesto
