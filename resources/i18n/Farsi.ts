<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>پایگاه داده برنامه باز نشد. اگر مشکل ادامه داشت، پوشه داده‌های برنامه را بررسی کنید.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>بستن برنامه</translation>
    </message>
    <message>
        <source>Folder Refused %1.</source>
        <translation>پوشه %1 نمی‌تواند فایل‌های یک دوره را نگه دارد: مسیر کامل نیست، یا پوشه خانگی، پوشه‌ای بالاتر از آن یا پوشه داده‌های خود برنامه است. چیزی در آن نوشته یا از آن پاک نشد. پوشه دیگری برای دوره انتخاب کنید.</translation>
    </message>
    <message>
        <source>Player Running.</source>
        <translation>پخش‌کننده از قبل روی این کتابخانه در حال اجراست اما هنوز پاسخ نمی‌دهد (شاید هنوز در حال راه‌اندازی باشد). منتظر پنجره آن بمانید و سپس دوباره تلاش کنید.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Course Missing.</source>
        <translation>این دوره دیگر در کتابخانه شما نیست.</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هنگام دسترسی به پایگاه داده خطای %1 رخ داد. بازنشانی برنامه معمولا مشکل را برطرف می‌کند؛ فایل‌های دوره‌ها روی دیسک می‌مانند.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش بار پردازشی را به همان نسبت بالا می‌برد و در دستگاه‌هایی با پردازنده ضعیف ممکن است باعث قطع و وصل شدن پخش شود.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
    <message>
        <source>Next Exam %1.</source>
        <translation>مورد بعدی آزمون «%1» است: هر وقت آماده بودید آن را از صفحه دوره شروع کنید.</translation>
    </message>
    <message>
        <source>Course End.</source>
        <translation>به پایان دوره رسیدید.</translation>
    </message>
    <message>
        <source>Courses Recovered.</source>
        <translation>%1 دوره با هر آنچه هنوز خواندنی بود از پایگاه داده آسیب‌دیده بازگشت. فایل آسیب‌دیده با نام &quot;%2&quot; در پوشه داده‌های برنامه نگه داشته شد. برنامه اکنون دوباره راه‌اندازی می‌شود.</translation>
    </message>
    <message>
        <source>Nothing Recovered.</source>
        <translation>هیچ چیزی از پایگاه داده آسیب‌دیده خوانده نشد، بنابراین همان‌طور که بود سر جای خود ماند. برنامه اکنون بسته می‌شود؛ اگر خطا در اجرای بعدی دوباره دیده شد، با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>Restart APP</source>
        <translation>راه‌اندازی دوباره برنامه</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>پخش‌کننده</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>پخش/توقف</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>سبک</translation>
    </message>
    <message>
        <source>Low Complexity Playing</source>
        <translation>فایل کم‌پیچیدگی این درس پخش می‌شود</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>زیرنویس</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بی‌صدا/با صدا</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دانلود دوباره</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>راهنمای خطای شبکه</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دانلود نسخه جدید</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدیدی از برنامه در دسترس است.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت در درایو %1 فضا آزاد کنید.</translation>
    </message>
    <message>
        <source>Net Offline %1.</source>
        <translation>خطای شبکه %1 هنگام به‌روزرسانی. می‌توانید به‌صورت آفلاین استفاده کنید، اما ممکن است اطلاعات قدیمی باشد.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود، لطفاً نسخه جدید را دانلود و نصب کنید.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل توسط ناشر بارگذاری نشده یا از سرور حذف شده است.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>برای پخش این فایل به نسخه جدیدتری از برنامه نیاز است.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارگذاری این فایل هنوز کامل نشده است.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دانلود برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دسترسی به این بخش به یکی از دلایل قبول نشدن در آزمون پیش‌نیاز، پرداخت نکردن اقساط یا ... ممکن نیست. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
    </message>
    <message>
        <source>Starting In</source>
        <translation>شروع تا %1 ثانیه دیگر · %2 کیلوبایت/ثانیه</translation>
    </message>
    <message>
        <source>Resuming In</source>
        <translation>ادامه تا %1 ثانیه دیگر · %2 کیلوبایت/ثانیه</translation>
    </message>
    <message>
        <source>Link Speed</source>
        <translation>%1 کیلوبایت/ثانیه</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>نمایش/پنهان کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>خطای %1 هنگام دانلود از %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه رو</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک کردن</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ کردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام صفحه</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحه پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحه دانلود</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا از حذف فایل‌های %1 مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف دوره فایل‌های آن را پاک نمی‌کند. آیا از حذف %1 مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Continue %1</source>
        <translation>ادامه: %1</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دانلود</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا از حذف فایل %1 مطمئن هستید؟</translation>
    </message>
</context>
<context>
    <name>SAdd</name>
    <message>
        <source>Published By %1</source>
        <translation>منتشرشده توسط %1</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
    <message>
        <source>Add Course Help.</source>
        <translation>هر دوره همراه با یک فایل دوره از ناشر آن ارائه می‌شود. برای افزودن دوره به کتابخانه، آن فایل را اینجا باز کنید.</translation>
    </message>
    <message>
        <source>Open Course File</source>
        <translation>باز کردن فایل دوره</translation>
    </message>
    <message>
        <source>Course files (*.orvacourse)</source>
        <translation>فایل‌های دوره (*.orvacourse)</translation>
    </message>
    <message>
        <source>Storage Folder</source>
        <translation>پوشه ذخیره فایل‌های دوره:</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>انتخاب پوشه</translation>
    </message>
    <message>
        <source>Unnamed Course</source>
        <translation>دوره بی‌نام</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Course File Error.</source>
        <translation>این فایل دوره خوانده نمی‌شود.</translation>
    </message>
    <message>
        <source>Folder Error %1.</source>
        <translation>پوشه %1 ساخته نشد.</translation>
    </message>
    <message>
        <source>Course Exists.</source>
        <translation>این دوره از قبل در کتابخانه شما هست.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>پاک کردن خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دانلود</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دانلود</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;دانلود زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;br&gt;برای فعال کردن آن، ساعت شروع و پایان دانلود را در تنظیمات برنامه تعیین کنید.</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلی به فهرست دانلود اضافه نشده است.&lt;/b&gt;&lt;br&gt;برای افزودن فایل، روی آن راست‌کلیک کنید و «افزودن به فهرست دانلود» را انتخاب کنید.</translation>
    </message>
    <message>
        <source>Download Finished %1</source>
        <translation>دانلود تمام شد: %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیره فایل روی دیسک نبود.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دانلود برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دسترسی به این بخش به یکی از دلایل قبول نشدن در آزمون پیش‌نیاز، پرداخت نکردن اقساط یا ... ممکن نیست. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Short.</source>
        <translation>سرور همهٔ فایل را ندارد. بعداً با «پاک کردن خطاها» دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف از دانلود</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>سبک</translation>
    </message>
    <message>
        <source>Low Complexity File</source>
        <translation>فایل با پیچیدگی کم</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامه پخش از جای قبلی هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامه پخش با فعال شدن پنجره</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دانلود شبانه</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از ساعت</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا ساعت</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه زمانی باز باشد.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دانلود فایل با پیچیدگی کم</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با پردازنده گرافیکی</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای تک‌کاناله</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه داده برنامه</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>اجرای دوباره</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>تغییر زبان پس از اجرای دوباره برنامه اعمال می‌شود.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>بازنشانی برنامه همه دوره‌های ثبت‌شده را حذف می‌کند، اما فایل‌ها را پاک نمی‌کند. آیا از بازنشانی برنامه مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Lesson Quality</source>
        <translation>کیفیت درس</translation>
    </message>
    <message>
        <source>Quality Auto</source>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>Quality Normal</source>
        <translation>معمولی</translation>
    </message>
    <message>
        <source>Quality Low</source>
        <translation>پیچیدگی کم</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>پخش خودکار درس بعدی</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>کوچک</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>بزرگ</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>اندازه زیرنویس</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>مگابایت</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>بازنشانی</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>%1 Minutes</source>
        <translation>%1 دقیقه</translation>
    </message>
    <message>
        <source>%1 Hours</source>
        <translation>%1 ساعت</translation>
    </message>
    <message>
        <source>%1 Days</source>
        <translation>%1 روز</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>Exam Mark: %1</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message>
        <source>Exam Duration: %1</source>
        <translation>مدت آزمون: %1 دقیقه</translation>
    </message>
    <message>
        <source>Exam Retake: %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message>
        <source>Exam Retake After: %1</source>
        <translation>شرکت مجدد در آزمون پس از: %1</translation>
    </message>
    <message>
        <source>Exam Result Passed: %1 of %2</source>
        <translation>پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</translation>
    </message>
    <message>
        <source>Exam Result Failed: %1 of %2</source>
        <translation>پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</translation>
    </message>
    <message>
        <source>Exam No Connection.</source>
        <translation>ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>زمان آزمون پایان یافت.</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Next %1 In %2</source>
        <translation>بعدی: %1 تا %2 ثانیه دیگر</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>همین حالا پخش کن</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Done %1 Of %2</source>
        <translation>%1 از %2 انجام شده</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>متن گفتار</translation>
    </message>
</context>
<context>
    <name>WTranscript</name>
    <message>
        <source>Transcript</source>
        <translation>متن گفتار</translation>
    </message>
    <message>
        <source>Search Transcript</source>
        <translation>جستجو در متن گفتار</translation>
    </message>
    <message>
        <source>Captions could not be read</source>
        <translation>زیرنویس‌ها خوانده نشد</translation>
    </message>
</context>
<context>
    <name>WSaid</name>
    <message>
        <source>Play from %1</source>
        <translation>پخش از %1</translation>
    </message>
    <message>
        <source>Said at %1: %2</source>
        <translation>گفته‌شده در %1: %2</translation>
    </message>
</context>
<context>
    <name>Spoken</name>
    <message>
        <source>One Hour</source>
        <translation>1 ساعت</translation>
    </message>
    <message>
        <source>Hours %1</source>
        <translation>%1 ساعت</translation>
    </message>
    <message>
        <source>One Minute</source>
        <translation>1 دقیقه</translation>
    </message>
    <message>
        <source>Minutes %1</source>
        <translation>%1 دقیقه</translation>
    </message>
    <message>
        <source>One Second</source>
        <translation>1 ثانیه</translation>
    </message>
    <message>
        <source>Seconds %1</source>
        <translation>%1 ثانیه</translation>
    </message>
    <message>
        <source>Units %1 %2</source>
        <translation>%1 و %2</translation>
    </message>
    <message>
        <source>Time %1 Of %2</source>
        <translation>%1 از %2</translation>
    </message>
    <message>
        <source>Percent %1</source>
        <translation>%1 درصد</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>ویدیو</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>صوتی</translation>
    </message>
    <message>
        <source>Text Lesson</source>
        <translation>متن</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>آزمون</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>در حال پخش</translation>
    </message>
    <message>
        <source>Locked By Exam</source>
        <translation>قفل تا قبولی در آزمون</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>انجام شده</translation>
    </message>
    <message>
        <source>Watched %1</source>
        <translation>%1 درصد دیده شده</translation>
    </message>
    <message>
        <source>Not Started</source>
        <translation>شروع نشده</translation>
    </message>
    <message>
        <source>Continue Here</source>
        <translation>ادامه از اینجا</translation>
    </message>
    <message>
        <source>List Comma</source>
        <translation>، </translation>
    </message>
    <message>
        <source>Expanded</source>
        <translation>باز</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>بسته</translation>
    </message>
    <message>
        <source>Left %1</source>
        <translation>%1 باقی مانده</translation>
    </message>
    <message>
        <source>Playing %1</source>
        <translation>در حال پخش: %1</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موقعیت پخش</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>صدا</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>سرعت</translation>
    </message>
</context>
<context>
    <name>KeySheet</name>
    <message>
        <source>Play or pause</source>
        <translation>پخش یا توقف</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>10 ثانیه عقب یا جلو</translation>
    </message>
    <message>
        <source>Back or forward 5 seconds</source>
        <translation>5 ثانیه عقب یا جلو</translation>
    </message>
    <message>
        <source>The start or the last 5 seconds (player focused)</source>
        <translation>ابتدا یا 5 ثانیه آخر (وقتی پخش‌کننده فعال است)</translation>
    </message>
    <message>
        <source>Volume up or down (player focused)</source>
        <translation>بلندتر یا آهسته‌تر کردن صدا (وقتی پخش‌کننده فعال است)</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>بی‌صدا یا باصدا</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>آهسته‌تر یا سریع‌تر</translation>
    </message>
    <message>
        <source>Next lesson</source>
        <translation>درس بعدی</translation>
    </message>
    <message>
        <source>Full screen (Return: player focused)</source>
        <translation>تمام صفحه (Return: وقتی پخش‌کننده فعال است)</translation>
    </message>
    <message>
        <source>Leave full screen, stop the countdown, go back</source>
        <translation>خروج از تمام صفحه، توقف شمارش معکوس، بازگشت</translation>
    </message>
    <message>
        <source>Between the sidebar and the player</source>
        <translation>جابه‌جایی بین نوار کناری و پخش‌کننده</translation>
    </message>
    <message>
        <source>Next or previous control</source>
        <translation>کنترل بعدی یا قبلی</translation>
    </message>
    <message>
        <source>Move in a list (Home and End: its ends)</source>
        <translation>حرکت در فهرست (Home و End: ابتدا و انتها)</translation>
    </message>
    <message>
        <source>Open or close a segment</source>
        <translation>باز یا بسته کردن بخش</translation>
    </message>
    <message>
        <source>Open the course, start the lesson</source>
        <translation>باز کردن دوره، شروع درس</translation>
    </message>
    <message>
        <source>Back to the courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
    <message>
        <source>A letter</source>
        <translation>یک حرف</translation>
    </message>
    <message>
        <source>Search the list</source>
        <translation>جستجو در فهرست</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>همین فهرست کلیدها</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>کلیدهای صفحه‌کلید</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
</TS>
