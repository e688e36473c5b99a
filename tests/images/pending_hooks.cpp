// Stand-in for a lifecycle step whose module is not in the library yet; removed when it lands.
void CloseDebugLog() {}
