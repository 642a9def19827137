// A dump tool that ends without writing anything or setting the event.

int wmain() { return 0; }
