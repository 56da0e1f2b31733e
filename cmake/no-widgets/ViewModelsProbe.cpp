// Links every object of the view-model library without QtWidgets: a widget symbol used there
// fails this link.
int main()
{
    return 0;
}
