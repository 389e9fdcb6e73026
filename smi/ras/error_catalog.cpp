// The catalog of error ids and the lookup of a (category, type, severity) triple.
#include "kavsmi/error_catalog.h"

#include <cstring>

extern "C" {

// Ids equal row position plus one. Rows 1 to 12 carry the boot decoder's failure texts in the same
// order, so a boot type text finds the id equal to its class. Repeated category and type pairs
// differ by severity, which makes severity part of the key.
const error_catalog_entry_t error_catalog[ERROR_CATALOG_ROWS] = {
    {1, "Boot-Time Errors", "FW Load", "CPER", "Fail-to-init"},
    {2, "Boot-Time Errors", "HBM BIST Test", "CPER", "Fail-to-init"},
    {3, "Boot-Time Errors", "HBM Memory Test", "CPER", "Fail-to-init"},
    {4, "Boot-Time Errors", "HBM Training", "CPER", "Fail-to-init"},
    {5, "Boot-Time Errors", "Unhandled", "CPER", "Fail-to-init"},
    {6, "Boot-Time Errors", "Unknown", "CPER", "Fail-to-init"},
    {7, "Boot-Time Errors", "USR CP Link Training", "CPER", "Fail-to-init"},
    {8, "Boot-Time Errors", "USR DP Link Training", "CPER", "Fail-to-init"},
    {9, "Boot-Time Errors", "MIRRA Link Training", "CPER", "Fail-to-init"},
    {10, "Boot-Time Errors", "TELVO Link Training", "CPER", "Fail-to-init"},
    {11, "Boot-Time Errors", "Boot Controller Data Abort", "CPER", "Fail-to-init"},
    {12, "Boot-Time Errors", "Boot Controller Generic", "CPER", "Fail-to-init"},
    {13, "Off-Package Link Errors", "PCIe AER", "CPER", "Corrected"},
    {14, "Off-Package Link Errors", "PCIe AER", "CPER", "Fatal"},
    {15, "Off-Package Link Errors", "MIRRA", "CPER", "Corrected"},
    {16, "Off-Package Link Errors", "MIRRA", "CPER", "Fatal"},
    {17, "Off-Package Link Errors", "TELVO", "CPER", "Corrected"},
    {18, "Off-Package Link Errors", "TELVO", "CPER", "Fatal"},
    {19, "HBM Errors", "Bad Page Retirement Threshold", "CPER", "Fatal"},
    {20, "HBM Errors", "On-die ECC", "CPER", "Fatal"},
    {21, "HBM Errors", "End-to-end CRC", "CPER", "Fatal"},
    {22, "HBM Errors", "On-die ECC", "CPER", "Uncorrected, Non-fatal"},
    {23, "HBM Errors", "End-to-end CRC", "CPER", "Uncorrected, Non-fatal"},
    {24, "HBM Errors", "All", "CPER", "Corrected"},
    {25, "HBM Errors", "All Others", "CPER", "Fatal"},
    {26, "Device Internal Errors", "Hardware Assertion (HWA)", "CPER", "Fatal"},
    {27, "Device Internal Errors", "Watchdog Timeout (WDT)", "CPER", "Fatal"},
    {28, "Device Internal Errors", "All Others", "CPER", "Uncorrected, Non-fatal"},
    {29, "Device Internal Errors", "All Others", "CPER", "Corrected"},
    {30, "Device Internal Errors", "All Others", "CPER", "Fatal"},
    {31, "CPER Format", "Malformed CPER", "CPER", "ALL"},
    {32, "CPER Format", "Incomplete RAVIK Data", "CPER", "ALL"},
    {33, "CPER Format", "Invalid RAVIK Data", "CPER", "ALL"},
    {34, "Unidentified Errors", "Unidentified Error", "CPER", "ALL"},
};

int get_error_id(const char *category, const char *type, const char *severity)
{
    // "UNKNOWN" in any field is refused before the search, even if a row held that text.
    static const char unknown[] = "UNKNOWN";
    // Any null field is invalid data rather than unidentified, so callers can tell a bad query
    // from an unmatched one.
    if (category == nullptr || type == nullptr || severity == nullptr)
        return ERROR_ID_INVALID_DATA;
    if (strcmp(category, unknown) == 0 || strcmp(type, unknown) == 0 ||
        strcmp(severity, unknown) == 0)
        return ERROR_ID_INVALID_DATA;
    // Linear scan with exact, case-sensitive comparison of all three texts; the first row that
    // matches wins. Rows with severity "ALL" match only that literal, not every severity.
    for (const error_catalog_entry_t &row : error_catalog) {
        if (strcmp(row.category, category) == 0 && strcmp(row.type, type) == 0 &&
            strcmp(row.severity, severity) == 0)
            return row.id;
    }
    // A well-formed triple that matches no row, such as a known type under the wrong severity, is
    // reported as unidentified.
    return ERROR_ID_UNIDENTIFIED;
}

} // extern "C"
