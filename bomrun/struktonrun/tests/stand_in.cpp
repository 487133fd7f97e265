// Stands in for a carried program in the dialog's tests.
int main() {
    return 0;
}
