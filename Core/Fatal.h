// Assertions and hard errors, reported through the host's fatal service.
#pragma once

// Reports "Assert: Zelph fatal error <expr>. Module: <module>. Line: n".
// The fatal service may return; callers decide whether to go on.
void fAssertReport(const char* szExpression, const char* szModule, int nLine);

// Reports only when bExpr is false; returns bExpr so a caller can stop.
#define HOST_ASSERT_AT(bExpr, szModule, nLine) \
    ((bExpr) ? true : (fAssertReport(#bExpr, szModule, nLine), false))
#define HOST_ASSERT(bExpr) HOST_ASSERT_AT(bExpr, __FILE__, __LINE__)
